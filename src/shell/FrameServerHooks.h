#pragma once

// Connects the frame window to the server link: the status bar's online panel shows the
// mode and toggles it, and the server link's questions are owned by the frame window.

class MDIForm1;

void InstallFrameServerHooks(MDIForm1& frame);
