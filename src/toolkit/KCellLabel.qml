import QtQuick
import KelvaroToolkit

// One label of a cell file, in the text, font, colours and visibility the screen gives it: its
// highlighted colour while the row is lit, otherwise its own colour or the layout's default.
Text {
    property cellLabel label
    property bool highlighted: false
    property color defaultColor: Theme.text
    text: Theme.displayText(label.text)
    visible: !label.hidden
    font.pixelSize: label.size
    font.bold: label.bold
    color: highlighted ? (label.hasHighlightedColor ? label.highlightedColor : Theme.highlightedText)
                       : (label.hasColor ? label.color : defaultColor)
    elide: Text.ElideRight
    maximumLineCount: 1
}
