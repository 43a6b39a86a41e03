#pragma once

// Makes the program's one chat session over the program's transfer manager and installs its
// functions into the main window's transfer services and the server link's neighbours.

class ChatSession;
class TransferManager;

void InstallChatServices(TransferManager& transfers);

// The program's chat session (nullptr before it is installed).
ChatSession* chatSession();

// Lets the chat session go and puts the services' defaults back (program end, tests).
void UninstallChatServices();
