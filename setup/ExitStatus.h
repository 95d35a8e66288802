// Setup's exit statuses, so that a script driving it through standard
// input can tell what happened:
//
//   0  the installation or removal succeeded (also when the offered
//      restart was declined, and when a shortcut could not be made)
//   1  it failed: "The install failed.", "The un-install failed.", or the
//      system's version or folders could not be read
//   2  nothing was done because the user said No, cancelled the dialog or
//      the input ended (a declined re-installation included)
#pragma once

enum class ExitStatus { kSuccess = 0, kFailed = 1, kCancelled = 2 };
