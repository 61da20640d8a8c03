import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import KelvaroToolkit
import Kelvaro.Receivers

// The settings screen: one receiver profile in a grouped form, a save button and a delete button.
Rectangle {
    id: page
    required property SettingsViewController controller
    color: Theme.background // the grouped-table background

    Connections {
        target: page.controller
        function onResignFirstResponder() { page.forceActiveFocus() }
    }

    // One labelled text field of the form.
    component FieldRow: Rectangle {
        id: fieldRow
        property alias label: caption.text
        property string fieldName
        property string value
        property string placeholder
        property bool secret: false
        property int hints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        property bool last: false
        signal edited(string text)
        Layout.fillWidth: true
        implicitHeight: Math.max(Theme.minTouch, 50)
        color: "transparent" // the group's rounded face shows through

        Text {
            id: caption
            anchors { left: parent.left; leftMargin: Theme.spacingL; verticalCenter: parent.verticalCenter }
            width: 104
            font.pixelSize: Theme.fontBody
            color: Theme.text
        }
        TextField {
            id: input
            anchors { left: caption.right; right: parent.right; rightMargin: Theme.spacingL
                      verticalCenter: parent.verticalCenter }
            height: Theme.minTouch
            objectName: fieldRow.fieldName
            text: fieldRow.value
            onTextChanged: fieldRow.edited(text)
            placeholderText: fieldRow.placeholder
            echoMode: fieldRow.secret ? TextInput.Password : TextInput.Normal
            passwordCharacter: "\u2022"
            font.pixelSize: Theme.fontBody
            color: Theme.text
            placeholderTextColor: Theme.placeholderText
            inputMethodHints: fieldRow.hints
            selectByMouse: true
            background: Item { }
            Accessible.name: caption.text
        }
        Rectangle { // separator inside the group
            visible: !fieldRow.last
            anchors { left: parent.left; leftMargin: Theme.spacingL; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.separator
        }
    }

    component GroupHeader: Text {
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spacingL
        Layout.topMargin: Theme.spacingL
        font.pixelSize: Theme.fontSmall
        font.bold: true
        font.capitalization: Font.AllUppercase
        color: Theme.secondaryText
    }

    Flickable {
        anchors.fill: parent
        contentHeight: form.implicitHeight + 2 * Theme.spacingL
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: form
            x: Math.round((parent.width - width) / 2)
            y: Theme.spacingS
            width: Math.min(parent.width - 2 * Theme.spacingL, Theme.maxContentWidth)
            spacing: 0

            Rectangle { // the credential store cannot be reached
                objectName: "credentialMessage"
                visible: page.controller.credentialMessage !== ""
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingS
                implicitHeight: warning.implicitHeight + 2 * Theme.spacing
                radius: Theme.radius
                color: "#fff4d6"
                border.color: "#f0b429"
                Accessible.role: Accessible.AlertMessage
                Accessible.name: page.controller.credentialMessage
                Text {
                    id: warning
                    anchors { fill: parent; margins: Theme.spacing }
                    text: page.controller.credentialMessage
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.fontSmall
                    color: "#7a4b00"
                }
            }

            Text { // from the demo: where this receiver is kept
                objectName: "leavesDemo"
                visible: page.controller.leavesDemo
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing
                text: qsTr("Your own receiver is kept in your own preferences: Kelvaro switches to it "
                           + "now and starts with it from now on, without the demo.")
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontSmall
                color: Theme.secondaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            GroupHeader { text: qsTr("Receiver") }
            Rectangle { // the rounded group of fields
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingS
                implicitHeight: fields.implicitHeight
                radius: Theme.radius
                color: Theme.surface
                ColumnLayout {
                    id: fields
                    width: parent.width
                    spacing: 0
                    FieldRow {
                        label: qsTr("Name")
                        fieldName: "nameOutlet"
                        placeholder: qsTr("Living room")
                        value: page.controller.nameOutlet
                        onEdited: (text) => page.controller.nameOutlet = text
                    }
                    FieldRow {
                        label: qsTr("Host")
                        fieldName: "hostnameOutet"
                        placeholder: qsTr("dreambox or 192.168.1.20")
                        hints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhUrlCharactersOnly
                        value: page.controller.hostnameOutet
                        onEdited: (text) => page.controller.hostnameOutet = text
                    }
                    Text { // why the last save was refused
                        objectName: "hostMessage"
                        visible: text !== ""
                        Layout.fillWidth: true
                        Layout.margins: Theme.spacingS
                        Layout.leftMargin: Theme.spacingL
                        text: page.controller.hostMessage
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.fontSmall
                        color: Qt.darker(Theme.destructive, 1.3) // the plain red is too light for small text
                        Accessible.role: Accessible.AlertMessage
                        Accessible.name: text
                    }
                    FieldRow {
                        label: qsTr("User name")
                        fieldName: "usernameOutlet"
                        placeholder: qsTr("root")
                        value: page.controller.usernameOutlet
                        onEdited: (text) => page.controller.usernameOutlet = text
                    }
                    FieldRow {
                        label: qsTr("Password")
                        last: true
                        fieldName: "passwordOutlet"
                        secret: true
                        value: page.controller.passwordOutlet
                        onEdited: (text) => page.controller.passwordOutlet = text
                    }
                }
            }

            GroupHeader { text: qsTr("Firmware") }
            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingS
                implicitHeight: Math.max(Theme.minTouch, 50)
                radius: Theme.radius
                color: Theme.surface
                Text {
                    anchors { left: parent.left; leftMargin: Theme.spacingL; verticalCenter: parent.verticalCenter }
                    text: qsTr("Enigma2")
                    font.pixelSize: Theme.fontBody
                    color: Theme.text
                }
                Switch {
                    id: enigma2
                    objectName: "enigma2Outlet"
                    anchors { right: parent.right; rightMargin: Theme.spacingS; verticalCenter: parent.verticalCenter }
                    height: Theme.minTouch
                    checked: page.controller.enigma2Outlet
                    onToggled: page.controller.enigma2Outlet = checked
                    Accessible.name: qsTr("Receiver runs Enigma2")
                    indicator: Rectangle { // a phone-style switch: green track when on
                        implicitWidth: 51
                        implicitHeight: 31
                        x: enigma2.leftPadding
                        y: (enigma2.height - height) / 2
                        radius: height / 2
                        color: enigma2.checked ? Theme.keyGreen : "#d1d5db"
                        FocusRing { shown: enigma2.visualFocus; cornerRadius: parent.radius - 3 }
                        Rectangle {
                            width: 27; height: 27; radius: 13.5
                            y: 2
                            x: enigma2.checked ? parent.width - width - 2 : 2
                            color: "white"
                            border.color: "#00000022"
                        }
                    }
                }
            }
            Text {
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingL
                Layout.rightMargin: Theme.spacingL
                Layout.topMargin: Theme.spacingXS
                wrapMode: Text.Wrap
                text: qsTr("Switch off for a receiver with the older Enigma1 firmware.")
                font.pixelSize: Theme.fontCaption
                color: Theme.secondaryText
            }

            Button {
                id: save
                objectName: "saveSettings"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingXL
                implicitHeight: 50
                text: qsTr("Save")
                Accessible.name: qsTr("Save receiver")
                onClicked: page.controller.saveSettings()
                background: Rectangle {
                    FocusRing { shown: save.visualFocus; cornerRadius: parent.radius }
                    radius: Theme.radius
                    color: save.down ? Qt.darker(Theme.accent, 1.2) : Theme.accent
                }
                contentItem: Text {
                    text: save.text
                    color: "white"
                    font.pixelSize: Theme.fontBody
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }

            Button { // the delete control, tinted red
                id: del
                objectName: "deleteAction"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing
                implicitHeight: 50
                enabled: page.controller.deleteEnabled
                opacity: enabled ? 1 : 0.45
                text: qsTr("Delete receiver")
                Accessible.name: qsTr("Delete receiver")
                onClicked: page.controller.deleteAction()
                background: Rectangle {
                    FocusRing { shown: del.visualFocus; cornerRadius: parent.radius }
                    radius: Theme.radius
                    color: del.down ? "#fde2e2" : Theme.surface
                    border.color: Theme.destructive
                    border.width: 1
                }
                contentItem: Text {
                    text: del.text
                    color: Theme.destructive
                    font.pixelSize: Theme.fontBody
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
