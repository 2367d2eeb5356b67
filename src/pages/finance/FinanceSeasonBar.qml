import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components

// The season field with its refresh button, on one line of a card; more lines of
// filters go below it as children.
Pane {
    id: root

    property alias seasonText: season.text
    property string hint
    property bool busy: false
    default property alias extra: more.data

    signal edited(string text)
    signal refreshRequested()

    padding: 16
    Material.background: Theme.surface
    Material.elevation: 1

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            FormField {
                id: season
                objectName: "seasonField"
                Layout.fillWidth: true
                label: "Saison"
                icon: "calendar_month"
                field.placeholderText: root.hint
                onEdited: (text) => root.edited(text)
                onAccepted: root.refreshRequested()
            }
            BusyButton {
                objectName: "refreshButton"
                text: "Actualiser"
                enabled: !root.busy
                leftPadding: 44
                Layout.alignment: Qt.AlignBottom
                onClicked: root.refreshRequested()
                Icon {
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: "refresh"
                    size: 20
                    color: parent.enabled ? Theme.onPrimary : Theme.onSurfaceVariant
                }
            }
        }
        ColumnLayout {
            id: more
            Layout.fillWidth: true
            visible: children.length > 0
            spacing: 12
        }
    }
}
