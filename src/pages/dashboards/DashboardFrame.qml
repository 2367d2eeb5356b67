import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components

// The frame of the three home pages: the branding bar with the sign-out button, a
// light grey background with the branding faintly over it, and a centred column.
Page {
    id: root

    property string brandingLabel: ""
    default property alias content: column.data
    // The width of the centred column the content is laid out in.
    readonly property alias columnWidth: column.width

    signal logoutRequested()

    header: ToolBar {
        Material.background: Theme.surface
        Material.foreground: Theme.onSurface
        Material.elevation: 0
        implicitHeight: 64

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8

            Image {
                Layout.preferredHeight: 40
                Layout.preferredWidth: 160
                source: "qrc:/assets/branding/velmaron_branding.png"
                fillMode: Image.PreserveAspectFit
                horizontalAlignment: Image.AlignLeft
                Accessible.name: root.brandingLabel
            }
            Item { Layout.fillWidth: true }
            IconButton {
                Layout.alignment: Qt.AlignVCenter
                iconName: "logout"
                toolTipText: "Se déconnecter"
                onClicked: root.logoutRequested()
            }
        }
    }

    background: Rectangle {
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.frameTop }
            GradientStop { position: 1; color: Theme.frameBottom }
        }
        Image {
            anchors.centerIn: parent
            width: Math.min(parent.width * 0.7, 720)
            fillMode: Image.PreserveAspectFit
            source: "qrc:/assets/branding/velmaron_branding.png"
            opacity: 0.05
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: (scroller.width - width) / 2
            y: 24
            width: Math.min(1100, scroller.width - 48)
            spacing: 20
        }
    }
}
