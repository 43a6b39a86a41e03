#pragma once

// Opening a session with the marketplace server: connect, take the greeting's challenge,
// answer it in the hello, then log in with the stored credentials, or register a new user
// from the welcome window's sign-up. Also the sign-up's input checks.

#include "server/protocol.h"

#include <QString>

// The login sequence; success shows in LoggedIn.
void LoginToServer();

// OwnUserName := the stored user name (lower case); OwnPassword := the stored password,
// unmasked. Empty for a user who never signed up.
void LoadCredentials();

// Results of RegisterUser.
enum RegisterResult : int
{
    RegisterCancelled = 0,  // the user cancelled the connection retry box
    RegisterAccepted = 8,   // welcome
    RegisterFailed = 9,     // any other outcome after the registration was sent
    RegisterNameTaken = 11, // the user name is in use
    RegisterNoAnswer = 99,  // no answer in time
};

// Registers the user of slots 0-2 (name, password, e-mail); the link is closed afterwards.
int RegisterUser(const protocol::UserProfile& profile);

// "Unable to connect to the server." with Retry (1, also when its countdown runs out) and
// Cancel (2).
int AskRetryConnect();

// The sign-up's checks; each refusal is explained in a message box.
bool ValidUserName(const QString& text);
bool ValidPassword(const QString& password, const QString& confirmation);
bool ValidEmail(const QString& text);
