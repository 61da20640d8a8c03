import QtQuick
import KelvaroToolkit

// A channel's logo in a row or a title: the picture once it is on hand, until then (or when the
// channel has none) the name's initials on a quiet tile. Drawn off the GUI thread as it loads.
Item {
    id: logo
    property string source
    property string initials
    property bool highlighted: false
    implicitWidth: 56
    implicitHeight: 34
    Accessible.ignored: true // the row or title beside it already names the channel

    Rectangle {
        anchors.fill: parent
        visible: picture.status !== Image.Ready
        radius: 6
        color: logo.highlighted ? Qt.rgba(1, 1, 1, 0.22) : Theme.headerBackground
        Text {
            anchors.centerIn: parent
            text: logo.initials
            font.pixelSize: Math.round(logo.height * 0.42)
            font.bold: true
            color: logo.highlighted ? Theme.highlightedText : Theme.secondaryText
        }
    }
    Image {
        id: picture
        objectName: "logoImage"
        anchors.fill: parent
        source: logo.source
        asynchronous: true
        fillMode: Image.PreserveAspectFit
        sourceSize.width: Math.round(logo.width * 2)
        sourceSize.height: Math.round(logo.height * 2)
        smooth: true
        mipmap: true
    }
}
