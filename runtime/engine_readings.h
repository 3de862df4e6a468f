// The ten raw engine values of one frame, in their fixed order. Every
// scaling and conversion to a needle angle or readout belongs to the frame
// drawing; a record lives for one frame only.
#pragma once

namespace panel {

struct EngineReadings {
  double Torque1 = 0;   // fraction of rated torque (1.0 = 100 %)
  double Torque2 = 0;
  double PropRPM1 = 0;  // fraction of rated propeller speed
  double PropRPM2 = 0;
  double ITT1 = 0;      // raw ITT; the panel shows 0.357 times it in degrees C
  double ITT2 = 0;
  double NH1 = 0;       // percent
  double NL1 = 0;       // percent
  double NH2 = 0;
  double NL2 = 0;
};

}  // namespace panel
