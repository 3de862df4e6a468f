// The decimal separator of the user's regional settings.
#pragma once

namespace panel {

// The user's decimal separator when it is a single character; '.' otherwise.
char UserDecimalSeparator();

}  // namespace panel
