pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import KelvaroToolkit

// The bottom tab bar: one button per tab the app added, drawn glyph and title.
Rectangle {
    id: tabBar
    property TabBarController tabs
    color: Theme.bar
    implicitHeight: Theme.tabBarHeight
    Accessible.role: Accessible.PageTabList
    Accessible.name: qsTr("Tabs")

    Row {
        // The tabs stay together in the middle of a wide window.
        width: Math.min(parent.width, Theme.maxTabBarWidth)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        Repeater {
            model: tabBar.tabs ? tabBar.tabs.viewControllers : []
            // TabButton, so assistive technology reads each as a page tab.
            delegate: TabButton {
                id: tabButton
                checkable: false
                checked: current
                required property var modelData
                required property int index
                readonly property bool current: tabBar.tabs.selectedIndex === index
                width: Math.min(tabBar.width, Theme.maxTabBarWidth) / Math.max(1, tabBar.tabs.viewControllers.length)
                height: tabBar.height
                text: modelData.tabBarItem.title !== "" ? modelData.tabBarItem.title : modelData.title
                objectName: "tab" + text
                Accessible.role: Accessible.PageTab
                Accessible.name: text
                Accessible.selected: current
                onClicked: tabBar.tabs.selectTab(index)
                background: Rectangle {
                    color: tabButton.down ? Theme.barPressed : "transparent"
                    FocusRing { shown: tabButton.visualFocus; anchors.margins: 3; cornerRadius: 6 }
                }
                contentItem: Column {
                    spacing: 2
                    topPadding: 6
                    Glyph {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: tabButton.modelData.tabBarItem.glyph
                        width: 26; height: 26
                        color: tabButton.current ? Theme.barAccent : Theme.barSecondary
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: tabButton.text
                        font.pixelSize: Theme.fontCaption
                        font.bold: tabButton.current
                        color: tabButton.current ? Theme.barAccent : Theme.barSecondary
                    }
                }
            }
        }
    }
}
