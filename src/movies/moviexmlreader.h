#pragma once

#include "basexmlreader.h"
#include "movie.h"

#include <functional>
#include <memory>

// Reads the movie list (Enigma2 "e2movie" elements, or the Enigma1 recordings list in the
// service-list form) into Movie records. Both vocabularies are recognised at once; what follows
// the movies (the "e2locations" block) adds no record. At the 100th movie element the reader
// stops (and stops the transfer): 99 movies, then the error record.
class MovieXMLReader : public BaseXMLReader
{
public:
    using Action = std::function<void(const std::shared_ptr<Movie> &)>;

    static std::unique_ptr<MovieXMLReader> initWithTarget(QObject *target, Action action);
    template<typename T, typename Arg>
    static std::unique_ptr<MovieXMLReader> initWithTarget(T *target, void (T::*action)(Arg))
    {
        return initWithTarget(static_cast<QObject *>(target),
                              Action([target, action](const std::shared_ptr<Movie> &movie) { (target->*action)(movie); }));
    }

    const Action &addObject() const { return m_addObject; }
    void setAddObject(Action action) { m_addObject = std::move(action); }
    // The movie under construction; it stays after its delivery until the next movie begins, but
    // field text reaches it only while its element is open.
    std::shared_ptr<Movie> currentMovieObject() const { return m_currentMovieObject; }
    void setCurrentMovieObject(std::shared_ptr<Movie> movie) { m_currentMovieObject = std::move(movie); }
    // Movie elements begun in the current document, counted per reader.
    int parsedMoviesCounter() const { return m_parsedMoviesCounter; }

    void parserDidStartDocument(QXmlStreamReader &parser) override;
    void didStartElement(QXmlStreamReader &parser, QStringView elementName, QStringView namespaceURI,
                         QStringView qualifiedName, const QXmlStreamAttributes &attributes) override;
    void didEndElement(QXmlStreamReader &parser, QStringView elementName, QStringView namespaceURI,
                       QStringView qualifiedName) override;
    void sendErroneousObject() override;

private:
    MovieXMLReader() = default;

    Action m_addObject;
    std::shared_ptr<Movie> m_currentMovieObject;
    bool m_movieOpen = false; // between a movie element's start and its end
    int m_parsedMoviesCounter = 0;
};
