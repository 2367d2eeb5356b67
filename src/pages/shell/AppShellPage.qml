import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Shell

// The signed-in workspace: the role's rail, the top bar and the entry's page.
Page {
    id: page

    property int role: 0
    property clubValue club

    AppShellPageState {
        id: shell
        role: page.role
        club: page.club
        onCurrentPageChanged: content.show()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        NavigationRail {
            Layout.fillHeight: true
            Layout.preferredWidth: 260
            z: 1
            title: "Velmaron"
            subtitle: shell.roleLabel
            entries: shell.items
            currentIndex: shell.selectedIndex
            onSelected: (index) => shell.select(index)
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Pane {
                Layout.fillWidth: true
                Layout.preferredHeight: 72
                leftPadding: 24
                rightPadding: 24
                topPadding: 0
                bottomPadding: 0
                Material.elevation: 1
                Material.background: Theme.surface
                z: 1

                RowLayout {
                    id: topBar
                    anchors.fill: parent
                    spacing: 16
                    // The title keeps its whole width; the club's name gives way first.
                    Label {
                        objectName: "shellTitle"
                        Layout.minimumWidth: Math.min(implicitWidth, topBar.width)
                        text: shell.currentLabel
                        font.pixelSize: 24
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Item { Layout.fillWidth: true }
                    Label {
                        objectName: "shellClubName"
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        Layout.maximumWidth: 320
                        Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                        horizontalAlignment: Text.AlignRight
                        text: shell.clubName
                        font.pixelSize: 14
                        color: Theme.onSurfaceVariant
                        elide: Text.ElideRight
                    }
                }
            }

            StackView {
                id: content

                // The cross-fade is between two pages: the first one shows at once.
                function show() {
                    if (depth === 0)
                        push(shell.currentPage.url, shell.currentPage.properties, StackView.Immediate)
                    else
                        replace(null, shell.currentPage.url, shell.currentPage.properties)
                }

                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                Component.onCompleted: show()

                replaceEnter: Transition {
                    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 180 }
                }
                replaceExit: Transition {
                    NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 180 }
                }
            }
        }
    }
}
