import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components

// A page's title bar, with the back arrow when a page lies beneath it.
ToolBar {
    id: root

    property string title
    property bool showBack: false
    default property alias actions: actionRow.data

    Material.background: Theme.surface
    Material.foreground: Theme.onSurface
    Material.elevation: 0
    implicitHeight: 64

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: root.showBack ? 4 : 16
        anchors.rightMargin: 8
        spacing: 8

        IconButton {
            visible: root.showBack
            iconName: "arrow_back"
            onClicked: Navigator.pop()
        }
        Label {
            Layout.fillWidth: true
            text: root.title
            font.pixelSize: 22
            elide: Text.ElideRight
            color: Theme.onSurface
        }
        Row {
            id: actionRow
            spacing: 4
        }
    }
}
