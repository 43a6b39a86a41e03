#pragma once

// The one TCP link to the marketplace server (`sckserver`) with its receive pump: arrivals
// are appended to one of two receive buffers, and every 20 ms `TimerProtocol` swaps the
// buffers, moves what arrived into the work buffer and runs the receive state machine over
// it once. Everything runs on the user-interface thread.

#include <QByteArray>

class QTcpSocket;

// Sets up the socket and the protocol timer (once, when the main window loads).
void InitServerSocket();
// Starts a connection to ServerHost:ServerPort; true when the connect was started.
// Refused while offline.
bool ConnectToServer();
// Closes the link and resets the receive side: state 0, buffers empty, logged out.
void DisconnectFromServer();
// Writes one whole message in one write; errors are ignored.
void SendToServer(const QByteArray& message);
// True while the socket reports a connection.
bool ServerSocketConnected();

// Appends arrived text to the receive buffer that takes arrivals.
void BufferServerData(const QByteArray& text);
// One drain: swap the buffers, append to the work buffer, one step of the state machine.
void DrainServerData();

// `TimerProtocol`, 20 ms; off until the first connect event.
void StartTimerProtocol();
void StopTimerProtocol();
bool TimerProtocolActive();
// Whether the drain timer wakes the program now: only while text waits to be drained.
bool DrainTimerWaking();

// The socket itself (for the HTTP client's give-way rule and for tests).
QTcpSocket* ServerSocket();

// Closes the socket without any of the protocol's steps and stops the timer (tests).
void ResetServerLink();
