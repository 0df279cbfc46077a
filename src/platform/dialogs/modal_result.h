// What closed a modal window or dialog, numbered as the platform numbers its modal results (the
// scripted dialogs' answer files give these numbers).
#pragma once

enum class TModalResult { None = 0, Ok = 1, Cancel = 2, Yes = 6, No = 7 };

inline constexpr TModalResult mrNone = TModalResult::None;
inline constexpr TModalResult mrOk = TModalResult::Ok;
inline constexpr TModalResult mrCancel = TModalResult::Cancel;
inline constexpr TModalResult mrYes = TModalResult::Yes;
inline constexpr TModalResult mrNo = TModalResult::No;
