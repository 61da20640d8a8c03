pragma ComponentBehavior: Bound
import QtQuick
import KelvaroToolkit
import Kelvaro

// The application window: top bar, the selected tab's navigation stack, the tab bar, and over
// everything the brief note, the alerts/sheets and the busy overlay. Phone-sized, portrait, resizable.
Window {
    id: window
    required property AppWindow shell
    readonly property TabBarController tabs: shell.tabBarController
    readonly property var selected: tabs.selectedViewController
    readonly property var navigation: selected && selected.viewControllers !== undefined ? selected : null
    readonly property var screen: navigation ? navigation.topViewController : selected

    // Phone-sized, but never taller or wider than the screen's free area (a high scale factor).
    width: Math.min(390, Screen.desktopAvailableWidth)
    height: Math.min(844, Screen.desktopAvailableHeight)
    minimumWidth: Math.min(320, Screen.desktopAvailableWidth)
    minimumHeight: Math.min(560, Screen.desktopAvailableHeight)
    visible: true
    color: Theme.background
    title: screen && screen.title !== "" ? "Kelvaro — " + screen.title : "Kelvaro"

    // Keys no control took go to the shell: alerts first, then the top screen, then back.
    FocusScope {
        id: keys
        objectName: "keyboard"
        anchors.fill: parent
        focus: true
        Keys.onPressed: (event) => { event.accepted = window.shell.handleKey(event.key, event.text) }

    // Top bar, the selected tab's pages, tab bar; anchored rather than laid out, so the first frame
    // does not wait for the layouts module.
    Item {
        anchors.fill: parent
        // With an alert or sheet up, what lies behind is out of reach for assistive technology too.
        enabled: PopupList.items.length === 0

        TopBar {
            id: topBar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: implicitHeight
            navigation: window.navigation
            screen: window.screen
            networkActive: window.shell.networkActive
        }

        // One page stack per tab; only the selected one shows.
        Item {
            id: content
            objectName: "content"
            anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: tabBar.top }
            Repeater {
                model: window.tabs.viewControllers
                delegate: NavigationStack {
                    required property var modelData
                    required property int index
                    readonly property bool selected: index === window.tabs.selectedIndex
                    // A tab's pages are built when it is first shown, not all at start, and kept.
                    property bool shown: false
                    anchors.fill: parent
                    visible: selected
                    focus: selected
                    tab: modelData
                    animated: window.shell.animated
                    live: shown
                    onSelectedChanged: if (selected) shown = true
                    Component.onCompleted: if (selected) shown = true
                }
            }
        }

        TabBarView {
            id: tabBar
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: visible ? implicitHeight : 0
            visible: window.tabs.viewControllers.length > 1
            tabs: window.tabs
        }
    }

    // Built on first use and kept: most starts show none of them.
    Loader {
        id: toastLayer
        anchors.fill: parent
        readonly property bool wanted: Toast.shown
        active: wanted
        onWantedChanged: if (wanted) active = true
        // By file, not as an inline component: this file's components are bound to its context,
        // which a loader does not create in.
        source: "ToastOverlay.qml"
        onLoaded: item.bottomGap = Qt.binding(() => window.tabs.viewControllers.length > 1 ? Theme.tabBarHeight : 0)
    }
    Loader {
        id: popupLayer
        anchors.fill: parent
        readonly property bool wanted: PopupList.items.length > 0
        active: wanted
        onWantedChanged: if (wanted) active = true
        source: "PopupOverlay.qml"
    }
    Loader {
        id: busyLayer
        anchors.fill: parent
        readonly property bool wanted: ProgressHUDList.current !== null
        active: wanted
        onWantedChanged: if (wanted) active = true
        source: "BusyOverlay.qml"
    }
    }

    // Tests wait on this: true while any page transition runs.
    Item {
        objectName: "transitionsRunning"
        property bool running: {
            for (var i = 0; i < content.children.length; ++i) {
                var c = content.children[i]
                if (c.busy === true)
                    return true
            }
            return false
        }
    }
}
