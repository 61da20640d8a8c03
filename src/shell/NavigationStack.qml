import QtQuick
import QtQuick.Controls
import KelvaroToolkit

// Shows one tab: a NavigationController's stack (or a lone screen) as StackView pages. Each push
// and pop the controller announces is replayed here in order, queued, so the screen's own
// life-cycle calls run before its page binds to it.
StackView {
    id: stack
    property ViewController tab: null   // a NavigationController or a plain ViewController
    property bool animated: true
    readonly property NavigationController navigation: tab as NavigationController
    property var pending: []

    Component {
        id: pageComponent
        PageHost { }
    }

    function pushPage(vc: ViewController, transition: int) {
        push(pageComponent, { controller: vc, navigation: stack.navigation }, transition)
    }

    function follow() {
        const steps = pending
        pending = []
        for (const step of steps) {
            const animate = step.animated && animated && visible
            if (step.push) {
                pushPage(step.controller, animate && depth > 0 ? StackView.PushTransition : StackView.Immediate)
            } else if (step.depth < depth) {
                pop(get(step.depth - 1, StackView.DontLoad), animate ? StackView.PopTransition : StackView.Immediate)
            }
        }
    }

    function queue(step) {
        pending.push(step)
        Qt.callLater(stack.follow)
    }

    Connections {
        target: stack.navigation
        function onPushed(vc: ViewController, animated: bool) { stack.queue({ push: true, controller: vc, animated: animated }) }
        function onPoppedTo(depth: int, animated: bool) { stack.queue({ push: false, depth: depth, animated: animated }) }
    }

    Component.onCompleted: {
        if (navigation) {
            for (const vc of navigation.viewControllers)
                pushPage(vc, StackView.Immediate)
        } else if (tab) {
            pushPage(tab, StackView.Immediate)
        }
    }
}
