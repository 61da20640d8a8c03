#pragma once

// A request that holds the GUI thread longer than Http::GuiWaitPatienceMs shows the busy overlay
// (a ProgressHUD): what is waited for, from which receiver, and "Cancel", which ends the request as
// its time-out would. Meanwhile the only keys taken are Escape (Cancel); touches go to the overlay,
// which covers the window. The request layer announces its waits; the window listens here, so the
// toolkit's overlay knows nothing of requests.
namespace BlockingWaits {

// From now on, for the rest of the run. Called by the window.
void showOverlay();

} // namespace BlockingWaits
