import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmaron.Components

// One entry of the settings list: its icon, title, subtitle and chevron; the whole
// row opens the entry's dialog.
ItemDelegate {
    id: root

    property string iconName
    property string subtitle
    property bool avatar: false

    padding: 16
    Accessible.name: text
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    FocusRing { control: root }

    contentItem: RowLayout {
        spacing: 16
        Rectangle {
            implicitWidth: 44
            implicitHeight: 44
            radius: root.avatar ? 22 : 12
            color: root.avatar ? Theme.primary : Theme.secondaryContainer
            Icon {
                anchors.centerIn: parent
                name: root.iconName
                color: root.avatar ? Theme.onPrimary : Theme.onSecondaryContainer
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: root.text
                font.pixelSize: 16
                font.bold: root.avatar
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: root.subtitle
                font.pixelSize: 13
                color: Theme.onSurfaceVariant
                elide: Text.ElideRight
            }
        }
        Icon {
            name: "chevron_right"
            color: Theme.onSurfaceVariant
        }
    }
}
