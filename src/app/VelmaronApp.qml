import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmaron.Components

// The root view: one window, one page stack, the session gate first.
ApplicationWindow {
    id: window

    width: 1280
    height: 800
    // The shell's rail keeps its 260 beside a content pane where the top bar's title
    // and a home page's bar fit whole.
    minimumWidth: 640
    minimumHeight: 480
    visible: true
    title: "Velmaron"

    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.background
    Material.foreground: Theme.onBackground
    font.family: Theme.fontFamily

    StackView {
        id: stack
        anchors.fill: parent
        Component.onCompleted: Navigator.replaceAll(Route.AuthGate)
    }

    // The navigator decides; the stack only carries its requests out.
    Connections {
        target: Navigator
        function onPushRequested(url, properties) { stack.push(url, properties) }
        function onPopRequested() { stack.pop() }
        function onReplaceAllRequested(url, properties) {
            if (stack.depth === 0)
                stack.push(url, properties, StackView.Immediate)
            else
                stack.replace(null, url, properties)
        }
    }

    SnackbarHost {}
}
