/*
 * Holds the state of a search field for the window to draw, and passes typing and button presses
 * to an optional delegate. Setters ignore unchanged values, which also stops two-way bindings from
 * looping.
 */
#include "searchbar.h"

void SearchBar::setDelegate(SearchBarDelegate *delegate)
{
    m_delegate = delegate;
}

void SearchBar::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    // The delegate hears of text set from code as well as typed text, after the signal. If it sets
    // the same text again, the comparison above ends the round.
    if (SearchBarDelegate *d = delegate())
        d->textDidChange(this, text);
}

void SearchBar::setPlaceholder(const QString &text)
{
    if (text == m_placeholder)
        return;
    m_placeholder = text;
    emit placeholderChanged();
}

void SearchBar::setAutocorrection(bool on)
{
    if (on == m_autocorrection)
        return;
    m_autocorrection = on;
    emit autocorrectionChanged();
}

void SearchBar::setShowsCancelButton(bool on)
{
    if (on == m_showsCancel)
        return;
    m_showsCancel = on;
    emit showsCancelButtonChanged();
}

void SearchBar::becomeFirstResponder()
{
    if (m_firstResponder)
        return;
    m_firstResponder = true;
    emit firstResponderChanged();
}

void SearchBar::resignFirstResponder()
{
    if (!m_firstResponder)
        return;
    m_firstResponder = false;
    emit firstResponderChanged();
}

void SearchBar::searchButtonClicked()
{
    // The press is only passed on; text and focus stay as they are.
    if (SearchBarDelegate *d = delegate())
        d->searchBarSearchButtonClicked(this);
}

void SearchBar::cancelButtonClicked()
{
    if (SearchBarDelegate *d = delegate())
        d->searchBarCancelButtonClicked(this);
}
