import QtQuick
import QtQuick.Controls
import KelvaroToolkit

// Shows one tab: a NavigationController's stack (or a lone screen) as StackView pages, following
// the controller's list after each change (queued, so work the change queued runs first).
StackView {
    id: stack
    property var tab: null          // a NavigationController or a plain ViewController
    property bool animated: true
    readonly property bool isStack: tab !== null && tab.viewControllers !== undefined
    property var pageComponent: Qt.createComponent("qrc:/Kelvaro/PageHost.qml")

    function wanted() {
        if (!tab)
            return []
        return isStack ? tab.viewControllers : [tab]
    }

    function sync() {
        var want = wanted()
        var k = 0
        while (k < depth && k < want.length && get(k, StackView.DontLoad).controller === want[k])
            ++k
        var animate = animated && visible && (isStack ? tab.lastChangeAnimated : false)
        if (k < depth) {
            if (k === 0)
                clear(StackView.Immediate)
            else if (want.length > k)
                pop(get(k - 1, StackView.DontLoad), StackView.Immediate)
            else
                pop(get(k - 1, StackView.DontLoad), animate ? StackView.PopTransition : StackView.Immediate)
        }
        for (var i = k; i < want.length; ++i) {
            var last = i === want.length - 1
            push(pageComponent, { controller: want[i], navigation: isStack ? tab : null },
                 last && animate && depth > 0 ? StackView.PushTransition : StackView.Immediate)
        }
    }

    Connections {
        target: stack.isStack ? stack.tab : null
        function onViewControllersChanged() { Qt.callLater(stack.sync) }
    }
    Component.onCompleted: sync()
}
