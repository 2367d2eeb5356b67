import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Backup

// The president's backup page: one card with the cloud backup, the two exports and
// the backup file.
Page {
    id: page

    property clubValue club

    title: "Sauvegarde"
    background: Rectangle { color: Theme.background }

    BackupPageState {
        id: backup
        club: page.club
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: card.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Pane {
            id: card
            x: (scroller.width - width) / 2
            y: 24
            width: Math.min(760, scroller.width - 48)
            padding: 32
            background: Rectangle {
                radius: 16
                color: Theme.surface
                border.width: 1
                border.color: Theme.outlineVariant
            }

            ColumnLayout {
                width: parent.width
                spacing: 20

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Icon {
                        name: "backup"
                        size: 36
                        color: Theme.primary
                    }
                    Label {
                        Layout.fillWidth: true
                        text: "Sauvegarde des données"
                        font.pixelSize: 24
                        font.bold: true
                        color: Theme.onSurface
                        wrapMode: Text.WordWrap
                    }
                }

                Label {
                    Layout.fillWidth: true
                    text: "Créez une sauvegarde complète des données de votre club dans un fichier sécurisé que vous pourrez conserver sur votre ordinateur."
                    font.pixelSize: 15
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.WordWrap
                }

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: infoRow.implicitHeight + 32
                    radius: 12
                    color: Theme.primaryContainer
                    RowLayout {
                        id: infoRow
                        anchors.fill: parent
                        anchors.margins: 16
                        spacing: 12
                        Icon {
                            Layout.alignment: Qt.AlignTop
                            name: "info"
                            size: 22
                            color: Theme.onPrimaryContainer
                        }
                        Label {
                            Layout.fillWidth: true
                            objectName: "saveNotice"
                            text: backup.saveNotice
                            color: Theme.onPrimaryContainer
                            wrapMode: Text.WordWrap
                        }
                    }
                }

                BackupActionButton {
                    Layout.fillWidth: true
                    iconName: "cloud_upload"
                    text: "Sauvegarde Cloud"
                    enabled: !backup.busy
                    onClicked: backup.uploadCloudBackup()
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 16
                    BackupActionButton {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        outlined: true
                        iconName: "description"
                        text: "Exporter Word"
                        enabled: !backup.busy
                        onClicked: backup.exportWord()
                    }
                    BackupActionButton {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        outlined: true
                        iconName: "table_chart"
                        text: "Exporter Excel"
                        enabled: !backup.busy
                        onClicked: backup.exportExcel()
                    }
                }

                BackupActionButton {
                    Layout.fillWidth: true
                    iconName: "save"
                    busy: backup.busy
                    text: backup.saveLabel
                    enabled: !backup.busy
                    onClicked: backup.saveBackup()
                }
            }
        }
    }
}
