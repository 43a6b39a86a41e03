#pragma once

// FlashMovie: the banner area's movie control. It never runs a downloaded movie: what it
// shows is an image when the movie's bytes decode as one, the background colour of a plain
// movie file whose first tag sets it (the placeholder the main window writes), or else a
// plain panel in the button-face colour. It keeps the control's vocabulary (Movie, Loop,
// Playing, variables, frames, the command event) so that pages built on it keep their
// commands.

#include <optional>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QWidget>

class FlashMovie : public QWidget
{
    Q_OBJECT

public:
    explicit FlashMovie(const QString& name, QWidget* parent = nullptr);

    // The movie's address or local path as last set. Setting a local path reads the file
    // at once; a web address shows the plain panel until its bytes are handed over with
    // setMovieData.
    QString Movie() const { return m_movie; }
    void setMovie(const QString& movie);
    // Shows a movie from its bytes (a fetched banner); `movie` is its address.
    void setMovieData(const QString& movie, const QByteArray& bytes);

    bool Loop() const { return m_loop; }
    void setLoop(bool loop) { m_loop = loop; }
    bool Playing() const { return m_playing; }
    void setPlaying(bool playing) { m_playing = playing; }

    // The background colour of a plain movie file whose first tag sets it; nullopt for any
    // other bytes.
    static std::optional<QColor> BackgroundOfMovie(const QByteArray& bytes);

    // What the control shows now: an image, or none (the panel in colour()).
    const QImage& image() const { return m_image; }
    QColor colour() const { return m_colour; }

    // The movie's variables and frames, for pages that script the control.
    QString GetVariable(const QString& name) const { return m_variables.value(name); }
    // nullopt for a variable the movie has left undefined (the control raises an error).
    std::optional<QString> TryGetVariable(const QString& name) const;
    void SetVariable(const QString& name, const QString& value);
    // Leaves the variable undefined again (a page's emptied input field).
    void UnsetVariable(const QString& name);
    void GotoFrame(int frame);
    int CurrentFrame() const { return m_frame; }
    bool FrameLoaded(int frame) const { return frame >= 0; }

signals:
    // The movie's command event.
    void FSCommand(const QString& command, const QString& args);
    void variableChanged(const QString& name, const QString& value);
    void frameChanged(int frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showBytes(const QByteArray& bytes);

    QString m_movie;
    bool m_loop = false;
    bool m_playing = false;
    QImage m_image;
    QColor m_colour;
    QHash<QString, QString> m_variables;
    int m_frame = 0;
};
