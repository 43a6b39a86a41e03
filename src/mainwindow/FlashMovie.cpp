/*
 * Stands in for a movie with a still panel: it paints a background colour and, when the bytes
 * decode as a picture, that picture over it. Both ways of setting a movie end in showBytes, where
 * empty bytes mean the plain panel in the button colour. Variables and the frame number are only
 * recorded and announced by signals; they do not affect the painting.
 */
#include "mainwindow/FlashMovie.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QUrl>

namespace {

// Movie files the control reads from disk, and images it decodes, are small; a larger one
// shows the plain panel.
constexpr qint64 kMaxMovieBytes = 1024 * 1024;
// Limit for each side in pixels, checked before decoding.
constexpr int kMaxImageSide = 4096;

QColor buttonFace(const QWidget& widget)
{
    return widget.palette().color(QPalette::Button);
}

} // namespace

FlashMovie::FlashMovie(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    m_colour = buttonFace(*this);
}

std::optional<QColor> FlashMovie::BackgroundOfMovie(const QByteArray& bytes)
{
    // An uncompressed movie: "FWS", version, length, the frame rectangle (its first five
    // bits give the bit count of its four fields), rate and count, then the first tag.
    if (bytes.size() < 9 || !bytes.startsWith("FWS"))
        return std::nullopt;
    const int bits = (uchar(bytes.at(8)) >> 3) & 0x1f;
    // Rounds the bits up to whole bytes: 15-bit fields need 5 + 60 = 65 bits, so 9 bytes, which
    // puts the first tag at 8 + 9 + 4 = 21.
    const int rectBytes = (5 + 4 * bits + 7) / 8;
    const qsizetype tag = 8 + rectBytes + 4;
    // The tag needs two header bytes and three colour bytes.
    if (bytes.size() < tag + 5)
        return std::nullopt;
    // The header is little-endian, with the code above the low six bits of length: 0x43 0x02 reads
    // as 0x0243, code 9 and length 3.
    const int header = uchar(bytes.at(tag)) | (uchar(bytes.at(tag + 1)) << 8);
    const int code = header >> 6;
    const int length = header & 0x3f;
    constexpr int kSetBackgroundColor = 9;
    if (code != kSetBackgroundColor || length != 3)
        return std::nullopt;
    return QColor(uchar(bytes.at(tag + 2)), uchar(bytes.at(tag + 3)), uchar(bytes.at(tag + 4)));
}

void FlashMovie::setMovie(const QString& movie)
{
    m_movie = movie;
    const QUrl url(movie);
    // A web address is not fetched here and shows the plain panel; its bytes can be handed in
    // through setMovieData.
    const bool web =
        url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    QByteArray bytes;
    if (!web) {
        // A plain path is no file URL and is opened as given.
        QFile file(url.isLocalFile() ? url.toLocalFile() : movie);
        if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxMovieBytes)
            bytes = file.read(kMaxMovieBytes);
    }
    showBytes(bytes);
}

// `movie` is only remembered here, nothing is opened under that name; oversized data counts as
// empty.
void FlashMovie::setMovieData(const QString& movie, const QByteArray& bytes)
{
    m_movie = movie;
    showBytes(bytes.size() <= kMaxMovieBytes ? bytes : QByteArray());
}

void FlashMovie::showBytes(const QByteArray& bytes)
{
    // Clears the previous movie first, so that bytes which cannot be shown leave the plain panel.
    m_image = QImage();
    m_colour = buttonFace(*this);
    if (const auto background = BackgroundOfMovie(bytes)) {
        m_colour = *background;
    } else if (!bytes.isEmpty()) {
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        // The size is asked for before the pixels are read, so an oversized picture is never
        // decoded; one whose size the reader cannot tell is not shown either.
        const QSize size = reader.size();
        if (size.isValid() && size.width() <= kMaxImageSide && size.height() <= kMaxImageSide)
            m_image = reader.read();
    }
    update();
}

void FlashMovie::SetVariable(const QString& name, const QString& value)
{
    // Stored before the signal, so a directly connected slot already reads the new value. Setting
    // an equal value signals again.
    m_variables.insert(name, value);
    emit variableChanged(name, value);
}

// No value means the name is not set, which differs from a variable set to an empty text.
std::optional<QString> FlashMovie::TryGetVariable(const QString& name) const
{
    const auto found = m_variables.constFind(name);
    if (found == m_variables.constEnd())
        return std::nullopt;
    return *found;
}

// Removes without a signal; an unknown name changes nothing.
void FlashMovie::UnsetVariable(const QString& name)
{
    m_variables.remove(name);
}

void FlashMovie::GotoFrame(int frame)
{
    m_frame = frame;
    emit frameChanged(frame);
}

void FlashMovie::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The colour goes first, so it shows through transparent parts of the picture, which is
    // stretched to the whole widget without keeping its proportions.
    painter.fillRect(rect(), m_colour);
    if (!m_image.isNull())
        painter.drawImage(rect(), m_image);
}
