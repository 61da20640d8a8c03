/*
 * Turns the parser's element events into Movie records, for both firmware vocabularies in one
 * pass. A movie element's start creates a record, the end of each known field inside it writes the
 * collected text into that record, and the movie element's end delivers it. m_movieOpen ties these
 * together: the record outlives its delivery, so the flag alone tells whether a field still
 * belongs to it.
 */
#include "moviexmlreader.h"

#include "numbertext.h"

namespace {

// Title and Name both end up in the movie's title; they are kept apart because Name needs one more
// unescaping.
enum class Element {
    Other,
    Movie,       // "e2movie", "service"
    Reference,   // "e2servicereference", "reference"
    ServiceName, // "e2servicename"
    Length,      // "e2length"
    Time,        // "e2time"
    Title,       // "e2title"
    Name,        // "name" (Enigma1)
    Short,       // "e2description"
    Extended,    // "e2descriptionextended"
    Tags,        // "e2tags"
    FileSize,    // "e2filesize"
    FileName,    // "e2filename"
};

Element element(QStringView name)
{
    if (name == u"e2movie" || name == u"service")
        return Element::Movie;
    if (name == u"e2servicereference" || name == u"reference")
        return Element::Reference;
    if (name == u"e2servicename")
        return Element::ServiceName;
    if (name == u"e2length")
        return Element::Length;
    if (name == u"e2time")
        return Element::Time;
    if (name == u"e2title")
        return Element::Title;
    if (name == u"name")
        return Element::Name;
    if (name == u"e2description")
        return Element::Short;
    if (name == u"e2descriptionextended")
        return Element::Extended;
    if (name == u"e2tags")
        return Element::Tags;
    if (name == u"e2filesize")
        return Element::FileSize;
    if (name == u"e2filename")
        return Element::FileName;
    return Element::Other;
}

void apply(Movie &movie, Element element, const std::optional<QString> &text)
{
    switch (element) {
    case Element::Reference: movie.setSref(text); break;
    case Element::ServiceName: movie.setSname(text); break;
    case Element::Length:
        // "disabled" gives -1, the same value a new Movie starts with, so it reads as an unknown
        // length.
        movie.setLength(text == QLatin1String("disabled") ? -1 : NumberText::leadingInteger32(text));
        break;
    case Element::Time: movie.setTimeFromString(text); break;
    case Element::Title: movie.setTitle(text); break;
    case Element::Name:
        // Enigma1 escapes its names once more than the XML needs.
        if (text)
            movie.setTitle(QString(*text).replace(QLatin1String("&amp;"), QLatin1String("&")));
        else
            movie.setTitle(std::nullopt);
        break;
    case Element::Short: movie.setSdescription(text); break;
    case Element::Extended: movie.setEdescription(text); break;
    case Element::Tags: movie.setTagsFromString(text); break;
    case Element::FileSize: movie.setSize(NumberText::leadingInteger64(text)); break;
    case Element::FileName: movie.setFilename(text); break;
    // didEndElement handles Movie itself and skips Other, so neither arrives here.
    case Element::Other:
    case Element::Movie: break;
    }
}

} // namespace

std::unique_ptr<MovieXMLReader> MovieXMLReader::initWithTarget(QObject *target, Action action)
{
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<MovieXMLReader> reader(new MovieXMLReader);
    reader->setTarget(target);
    reader->m_addObject = std::move(action);
    return reader;
}

void MovieXMLReader::parserDidStartDocument(QXmlStreamReader &)
{
    // The count is per document; without the reset, a reader used again would reach its limit
    // early.
    m_parsedMoviesCounter = 0;
    m_movieOpen = false;
}

void MovieXMLReader::didStartElement(QXmlStreamReader &parser, QStringView, QStringView, QStringView qualifiedName,
                                     const QXmlStreamAttributes &)
{
    const Element e = element(qualifiedName);
    if (e == Element::Movie) {
        ++m_parsedMoviesCounter;
        // The 99th movie passes, and the 100th makes the count 100 and stops the parser. The
        // record is dropped first, so nothing half-read can be delivered.
        if (m_parsedMoviesCounter > 99) {
            m_currentMovieObject.reset();
            m_movieOpen = false;
            setContentOfCurrentProperty(std::nullopt);
            abortParsing(parser);
        } else {
            // A fresh object each time, because the receiver of the previous movie may still hold
            // its shared pointer.
            m_currentMovieObject = std::make_shared<Movie>();
            m_movieOpen = true;
        }
    } else if (e != Element::Other) {
        // A known field starts from an empty text and an unknown one from no value.
        setContentOfCurrentProperty(QString());
    } else {
        setContentOfCurrentProperty(std::nullopt);
    }
}

void MovieXMLReader::didEndElement(QXmlStreamReader &, QStringView, QStringView, QStringView qualifiedName)
{
    const Element e = element(qualifiedName);
    if (e == Element::Movie) {
        if (m_currentMovieObject && m_movieOpen)
            deliver(m_addObject, m_currentMovieObject);
        m_movieOpen = false;
    } else if (e != Element::Other && m_currentMovieObject && m_movieOpen) {
        // Only inside a movie: the Enigma1 list gives each bouquet its own reference and name
        // between the services, which would otherwise land on the movie handed over last.
        apply(*m_currentMovieObject, e, contentOfCurrentProperty());
    }
    // Cleared at every end tag, so one field's text cannot be taken for that of the element around
    // it.
    setContentOfCurrentProperty(std::nullopt);
}

void MovieXMLReader::sendErroneousObject()
{
    // No reference is set, so isValid() is false; that distinguishes this record from a recording
    // that happens to have the same title.
    auto movie = std::make_shared<Movie>();
    movie->setTitle(errorTitle());
    deliver(m_addObject, movie);
}
