// The buttons of the standard boxes and the answer their default button gives.
#include "platform/desktop.h"

namespace rova {

// Answers are listed left to right, with unused places Failed; count bounds which default buttons
// apply. An enum value outside the cases falls through to the ButtonRow defaults, a lone Ok.
ButtonRow buttons_of(DialogButtons buttons) {
    using A = DialogAnswer;
    switch (buttons) {
    case DialogButtons::Ok:
        return {{A::Ok, A::Failed, A::Failed}, 1};
    case DialogButtons::OkCancel:
        return {{A::Ok, A::Cancel, A::Failed}, 2};
    case DialogButtons::RetryCancel:
        return {{A::Retry, A::Cancel, A::Failed}, 2};
    case DialogButtons::YesNo:
        return {{A::Yes, A::No, A::Failed}, 2};
    case DialogButtons::YesNoCancel:
        return {{A::Yes, A::No, A::Cancel}, 3};
    case DialogButtons::AbortRetryIgnore:
        return {{A::Abort, A::Retry, A::Ignore}, 3};
    }
    return {};
}

DialogAnswer default_answer(const DialogRequest& request) {
    ButtonRow row = buttons_of(request.buttons);
    // default_button is 1-based, and any number outside the row picks the first button. For
    // example, 3 with OkCancel (count 2) gives Ok.
    int index = request.default_button - 1;
    if (index < 0 || index >= row.count) index = 0;
    return row.buttons[index];
}

} // namespace rova
