// The decimal separator of the user's regional settings, shared by the
// readouts and by the conversion of the data server's replies.
#pragma once

namespace panel {

// The user's decimal separator when it is a single character; '.' otherwise.
// Asked of the system at every call.
char UserDecimalSeparator();

}  // namespace panel
