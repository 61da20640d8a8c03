import QtQuick
import QtQuick.Controls
import KelvaroToolkit
import Kelvaro.Guide

// One event in full: title, start and end time, the long description, and the record and zap
// controls.
Rectangle {
    id: page
    required property CurrentEventViewController controller
    color: Theme.background

    readonly property var titleLabel: controller.eventTitle
    readonly property var timesLabel: controller.eventStartEnd
    readonly property var recordLook: controller.recordButtonOutlet

    // A one-segment control: a rounded outline in its tint that fills while pressed.
    component SegmentButton: AbstractButton {
        id: segment
        property color tint: Theme.accent
        property string glyph
        implicitHeight: Theme.minTouch
        focusPolicy: Qt.NoFocus
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: segment.clicked()
        background: Rectangle {
            radius: 8
            color: segment.down ? segment.tint : Theme.surface
            border.color: segment.tint
            border.width: 1
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: Theme.spacingS
                Glyph {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: segment.glyph !== ""
                    name: segment.glyph
                    width: 18
                    height: 18
                    color: segment.down ? "white" : segment.tint
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: segment.text
                    font.pixelSize: Theme.fontBody
                    font.bold: true
                    color: segment.down ? "white" : segment.tint
                }
            }
        }
    }

    Column {
        id: head
        anchors { left: parent.left; right: parent.right; top: parent.top
                  margins: Theme.spacingL }
        spacing: Theme.spacingXS

        Text {
            objectName: "eventTitle"
            width: parent.width
            text: Theme.displayText(page.titleLabel.text)
            font.pixelSize: page.titleLabel.size
            font.bold: page.titleLabel.bold
            color: Theme.text
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            objectName: "eventStartEnd"
            width: parent.width
            text: page.timesLabel.text
            font.pixelSize: Theme.fontSmall
            color: Theme.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: qsTr("Time %1").arg(text)
        }
    }

    Rectangle {
        id: card
        anchors { left: parent.left; right: parent.right; top: head.bottom; bottom: controls.top
                  leftMargin: Theme.spacingL; rightMargin: Theme.spacingL
                  topMargin: Theme.spacing; bottomMargin: Theme.spacing }
        radius: Theme.radius
        color: Theme.surface
        border.color: Theme.separator
        border.width: 1

        Flickable {
            id: scroller
            anchors { fill: parent; margins: Theme.spacing }
            clip: true
            contentWidth: width
            contentHeight: description.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }
            Text {
                id: description
                objectName: "textView"
                width: scroller.width
                text: Theme.displayText(page.controller.textView)
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontBody
                lineHeight: 1.15
                color: Theme.text
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    Row {
        id: controls
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: Theme.spacingL }
        spacing: Theme.spacing
        SegmentButton {
            objectName: "RecordEventClick"
            width: (controls.width - controls.spacing) / 2
            text: qsTr("Record")
            glyph: "record"
            tint: page.recordLook.tintColor
            onClicked: page.controller.RecordEventClick()
        }
        SegmentButton {
            objectName: "ZapToClick"
            width: (controls.width - controls.spacing) / 2
            text: qsTr("Zap")
            glyph: "zap"
            tint: Theme.accent
            Accessible.name: qsTr("Zap to the channel")
            onClicked: page.controller.ZapToClick()
        }
    }
}
