#pragma once

// The main window's start-up and shutdown: its load steps, the activation that carries the
// program's start on, and its close and unload steps with what is saved there. Plain
// procedures that MainForm's events call (InstallMainWindow connects them).
//
// Steps that change a mode or toggle a state (the window state of the start, the browser
// zone values' saving, going online, the chat window, the hint bar) run at the first
// activation only; the reloads run at every activation. A failure ends the activation:
// nothing is saved at close then, so the data files stay as they were.

#include <functional>

class MainForm;
class MDIForm1;

struct MainFormState
{
    // The first-activation block ran to its end.
    bool FirstActivationDone = false;
    // An activation ran to its last step: the close saves the grids and files.
    bool ActivationComplete = false;
    // The mode-changing steps have run (each once per run): the window state of the start,
    // the browser zone values, and the chat window, going online and the hint bar.
    bool StartWindowDone = false;
    bool ZoneValuesSet = false;
    bool ModesSet = false;
    // An activation is running (its waits pump events, so the window can be activated
    // again inside it).
    bool Activating = false;
    // The window has closed (the program ends): an activation still running stops.
    bool Closed = false;
    // How long a hidden start waits for the user to open the window, in seconds.
    int HiddenStartWaitSeconds = 60;
};

MainFormState& mainFormState();
void resetMainFormState();

// What the start needs of the parts built beside the main window; main() fills them, the
// defaults do nothing.
struct MainFormNeighbours
{
    // The saved searches and saved ads into their grids; true when they were read.
    std::function<bool(MainForm&)> LoadSavedData;
    // The saved searches and saved ads back into their files.
    std::function<void(MainForm&)> SaveSavedData;
    // Empties the download folder (downloaded ads last one run).
    std::function<void()> ClearDownloadFolder;
};

MainFormNeighbours& mainFormNeighbours();

void MainFormLoad(MainForm& form);
// `frame` is the frame window the main window lives in.
void MainFormActivate(MainForm& form, MDIForm1& frame);
void MainFormClose(MainForm& form);
void MainFormUnload(MainForm& form);

// The idle interval as stored at close: -1 when it equals the cap (so a later, different
// cap applies), else the interval.
int StoredIdleInterval(int interval, int cap);
// The idle interval as read at start: a negative value is the cap.
int StartIdleInterval(int stored, int cap);

// Builds the main window into `frame` and connects its events and the shell's commands.
void InstallMainWindow(MDIForm1& frame);
