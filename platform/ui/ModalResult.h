#pragma once

namespace platform::ui {

// The desktop framework's modal results, numbered as it numbers them.
enum class ModalResult { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

} // namespace platform::ui
