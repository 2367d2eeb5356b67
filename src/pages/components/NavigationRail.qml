pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components

// An extended navigation rail: a head, then one destination per entry.
Pane {
    id: root

    // Entries as { label, icon }.
    property var entries: []
    property int currentIndex: 0
    property string title
    property string subtitle

    signal selected(int index)

    padding: 0
    Material.elevation: 4
    Material.background: Theme.surfaceContainerLow

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Item { Layout.preferredHeight: 12 }
            Icon {
                Layout.fillWidth: true
                name: "sports_martial_arts"
                size: 42
                color: Theme.primary
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.title
                font.pixelSize: 18
                font.bold: true
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.subtitle
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
            }
            Item { Layout.preferredHeight: 8 }
        }

        ListView {
            id: list

            // Entries that do not fit scroll, with the bar always shown beside them.
            readonly property bool scrolls: contentHeight > height

            objectName: "railEntries"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.entries
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                id: bar
                policy: list.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            delegate: ItemDelegate {
                id: destination

                required property int index
                required property var modelData
                readonly property bool current: index === root.currentIndex

                width: list.width - (list.scrolls ? bar.width : 0)
                height: 44
                leftPadding: 24
                focusPolicy: Qt.StrongFocus
                onClicked: root.selected(index)
                Keys.onReturnPressed: root.selected(index)
                Keys.onEnterPressed: root.selected(index)

                background: Rectangle {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    anchors.topMargin: 2
                    anchors.bottomMargin: 2
                    radius: height / 2
                    border.width: destination.visualFocus ? 2 : 0
                    border.color: Theme.primary
                    color: destination.current ? Theme.secondaryContainer
                                               : destination.hovered ? Theme.surfaceContainerHigh : "transparent"
                }
                contentItem: RowLayout {
                    spacing: 12
                    Icon {
                        name: destination.modelData.icon
                        color: destination.current ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
                    }
                    Label {
                        Layout.fillWidth: true
                        text: destination.modelData.label
                        elide: Text.ElideRight
                        font.bold: destination.current
                        color: destination.current ? Theme.onSecondaryContainer : Theme.onSurface
                    }
                }
            }
        }
    }
}
