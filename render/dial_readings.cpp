#include "render/dial_readings.h"

namespace panel {

DialShows WhatDialShows(const EngineReadings& r, Dial dial, char separator, IttUnit itt) {
  const Column column = ColumnOf(dial);
  const bool left = column == Column::Left;
  switch (RowOf(dial)) {
    case DialRow::Torque: {
      const double reading = left ? r.Torque1 : r.Torque2;
      return {TorqueNeedleAngle(reading), std::nullopt, TorqueReadout(reading, column, separator)};
    }
    case DialRow::Propeller: {
      const double reading = left ? r.PropRPM1 : r.PropRPM2;
      return {PropellerNeedleAngle(reading), std::nullopt, PropellerReadout(reading, column, separator)};
    }
    case DialRow::Itt: {
      const double t = IttShown(left ? r.ITT1 : r.ITT2, itt);
      return {IttNeedleAngleAt(t), std::nullopt, IttReadoutAt(t, column)};
    }
    case DialRow::NhNl: {
      const double nh = left ? r.NH1 : r.NH2;
      return {SpoolNeedleAngle(nh), SpoolNeedleAngle(left ? r.NL1 : r.NL2), NhReadout(nh, column, separator)};
    }
  }
  return {};
}

}  // namespace panel
