#pragma once

// Installs the transfer manager and the reachability test into the services the main
// window, the shell and the server link call, and puts the Traffic tab into the main window
// when it loads. Called once at start, before the windows exist.

class ReachabilityTest;
class TransferManager;

void InstallTransferServices();

// The installed manager and test (nullptr before InstallTransferServices).
TransferManager* installedTransferManager();
ReachabilityTest* installedReachabilityTest();
