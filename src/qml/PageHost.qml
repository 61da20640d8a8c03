import QtQuick
import QtQuick.Controls
import KelvaroToolkit

// One page of a navigation stack: creates the screen's interface file with the screen as its
// `controller`, and tells the stack when the page is gone so a popped screen may be deleted.
Item {
    id: host
    property var controller: null
    property var navigation: null
    property var page: null
    readonly property string nibName: controller ? controller.nibName : ""

    StackView.onRemoved: {
        if (page) {
            page.destroy()
            page = null
        }
        if (navigation && navigation.releaseController)
            navigation.releaseController(controller)
    }

    Component.onCompleted: {
        var url = "qrc:/Kelvaro/" + nibName + ".qml"
        var component = Qt.createComponent(url)
        if (component.status !== Component.Ready) {
            if (component.status === Component.Error)
                console.warn("interface file " + url + ": " + component.errorString())
            component = Qt.createComponent("qrc:/Kelvaro/MissingInterface.qml")
        }
        page = component.createObject(host, { controller: controller })
        if (page) {
            page.width = Qt.binding(function() { return host.width })
            page.height = Qt.binding(function() { return host.height })
        } else {
            console.warn("interface file " + url + " could not be created: " + component.errorString())
        }
    }
}
