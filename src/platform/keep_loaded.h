#pragma once

// Under AddressSanitizer: loads the libraries SDL and Mesa open at run time
// (EGL, GLX, the DRI driver with LLVM, X11, sound servers, D-Bus) so that
// they are never unloaded. LeakSanitizer reports at exit; a library unloaded
// before that leaves its allocations with stacks it can neither name nor
// match against the suppressions for those libraries. Elsewhere it does
// nothing. Called before SDL starts video or audio; safe to call often.

namespace kelpa::platform {

void keepDriversLoaded();

}  // namespace kelpa::platform
