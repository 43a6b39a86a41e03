#pragma once

// What the chat window shows: its caption, transcript, input text and status panel, and which
// of its controls work in each phase of the chat. The chat code writes here whether or not the
// window exists; the window only draws it. Unloading the window is going back to `Design()`.

#include <QString>

// The phases of the one chat, as far as the window is concerned.
enum class ChatPhase
{
    Idle,      // no chat: nothing to type, nothing to end
    Requested, // the own request waits for the peer: it can be withdrawn, not typed into
    Asked,     // a peer's request is put to the user: the question decides, not the window
    Open,      // a chat runs: type, send, end
};

class ChatViewState
{
public:
    // The window as designed: caption "Chat", every text empty, nothing working.
    static ChatViewState Design() { return ChatViewState(); }

    // The prompt that a newly opened chat puts into the input box, selected whole.
    static QString InputPrompt();
    static QString DesignCaption() { return QStringLiteral("Chat"); }

    QString Caption = DesignCaption();
    QString Transcript;
    // Panel 1 of the status bar: the peer's typing notice, or the pending request.
    QString Status;
    QString Input;
    // The input box's text is selected whole (the prompt, so that typing replaces it).
    bool InputSelected = false;
    // Incoming chat requests are put to the user (the "Enabled" button).
    bool ChatEnabled = true;
    ChatPhase Phase = ChatPhase::Idle;

    // Which controls work now.
    bool InputEnabled() const { return Phase == ChatPhase::Open; }
    bool DisconnectEnabled() const
    {
        return Phase == ChatPhase::Open || Phase == ChatPhase::Requested;
    }
    // The transcript stays readable (and scrollable) once it holds a conversation.
    bool TranscriptEnabled() const { return Phase == ChatPhase::Open || !Transcript.isEmpty(); }

    // The "Enabled" button: its caption and its picture's number in the button image list.
    QString EnabledButtonCaption() const;
    int EnabledButtonImage() const;

    // Switches the chat controls for `phase`.
    void SetPhase(ChatPhase phase) { Phase = phase; }
    // A chat has opened: the prompt goes into the input box, selected, so typing replaces it.
    void PromptForInput();
    // Replaces the transcript, or adds one line to it (after CR LF).
    void SetTranscript(const QString& text) { Transcript = text; }
    void AppendLine(const QString& line);
};
