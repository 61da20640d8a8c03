import QtQuick
import QtQuick.Controls
import KelvaroToolkit

// One page of a navigation stack: loads the screen's interface file (its interfaceUrl) with the
// screen as its `controller`, and tells the stack when the page is gone so a popped screen may be
// deleted.
Loader {
    id: host
    property ViewController controller: null
    property NavigationController navigation: null
    // The top page of the shown tab holds the keyboard focus (its list, its first field).
    focus: true
    StackView.onActivated: if (StackView.view && StackView.view.visible) host.forceActiveFocus()

    StackView.onRemoved: {
        host.source = ""
        if (navigation)
            navigation.releaseController(controller)
    }

    onStatusChanged: {
        if (status === Loader.Error) {
            console.warn("interface file " + controller.interfaceUrl + " could not be loaded")
            setSource("qrc:/Kelvaro/MissingInterface.qml", { controller: controller })
        }
    }

    Component.onCompleted: setSource(controller.interfaceUrl, { controller: controller })
}
