import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmaron

// The root view: one window, one page stack.
ApplicationWindow {
    id: window

    width: 1280
    height: 800
    minimumWidth: 360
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
        initialItem: HomePlaceholder {}
    }
}
