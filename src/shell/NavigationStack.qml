import QtQuick
import QtQuick.Controls
import KelvaroToolkit

// Shows one tab: a NavigationController's stack (or a lone screen) as StackView pages, following
// each push and pop the controller announces, one to one.
StackView {
    id: stack
    property ViewController tab: null   // a NavigationController or a plain ViewController
    property bool animated: true
    readonly property NavigationController navigation: tab as NavigationController
    property int seen: 0                // the last announcement this view follows
    // False: no pages yet; they are built when it turns true, the stack as it stands by then.
    property bool live: true
    property bool built: false

    Component {
        id: pageComponent
        PageHost { }
    }

    function pushPage(vc: ViewController, transition: int) {
        push(pageComponent, { controller: vc, navigation: stack.navigation }, transition)
    }

    Connections {
        target: stack.navigation
        enabled: stack.built
        function onPushed(vc: ViewController, animated: bool, change: int) {
            if (change <= stack.seen)
                return
            stack.seen = change
            if (vc)
                stack.pushPage(vc, animated && stack.animated && stack.visible && stack.depth > 0
                                   ? StackView.PushTransition : StackView.Immediate)
        }
        function onPoppedTo(depth: int, animated: bool, change: int) {
            if (change <= stack.seen)
                return
            stack.seen = change
            if (depth < stack.depth)
                stack.pop(stack.get(depth - 1, StackView.DontLoad),
                          animated && stack.animated && stack.visible ? StackView.PopTransition : StackView.Immediate)
        }
    }

    function build() {
        if (built)
            return
        built = true
        if (navigation) {
            seen = navigation.changes
            for (let i = 0; i < navigation.viewControllers.length; ++i)
                pushPage(navigation.viewControllers[i], StackView.Immediate)
        } else if (tab) {
            pushPage(tab, StackView.Immediate)
        }
    }

    onLiveChanged: if (live) build()
    Component.onCompleted: if (live) build()
}
