pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron

// The members list: header, buttons, search, then the members by grade and age.
Page {
    id: page

    property clubValue club
    property int role: 0

    title: "Élèves"
    background: Rectangle { color: Theme.background }

    StudentsPageState {
        id: students
        club: page.club
        role: page.role
        Component.onCompleted: load()
    }

    Component {
        id: detailsDialog
        StudentDetailsDialog {}
    }

    function openDetails(id) {
        const dialog = detailsDialog.createObject(page, {
            club: page.club, role: page.role, student: students.student(id)
        }) as StudentDetailsDialog
        dialog.editRequested.connect((student) => students.editStudent(student))
        dialog.open()
    }

    ListView {
        id: list

        readonly property real columnWidth: Math.min(1150, width - 48)
        readonly property real columnX: (width - columnWidth) / 2

        objectName: "studentsList"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        model: students.loading ? [] : students.rows
        cacheBuffer: 400

        header: listHeader
        bottomMargin: 24

        Component {
          id: listHeader
          Item {
            width: list.width
            height: headerColumn.implicitHeight + 40

            ColumnLayout {
                id: headerColumn
                x: list.columnX
                y: 24
                width: list.columnWidth
                spacing: 16

                // The header band.
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: headerRow.implicitHeight + 40
                    radius: 16
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: "#0D47A1" }
                        GradientStop { position: 1; color: "#1976D2" }
                    }
                    RowLayout {
                        id: headerRow
                        anchors.fill: parent
                        anchors.margins: 20
                        spacing: 16
                        Icon { name: "groups"; size: 44; color: "white" }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { text: "GESTION DES ÉLÈVES"; color: "white"; font.bold: true; font.pixelSize: 20 }
                            Label {
                                Layout.fillWidth: true
                                text: students.clubName
                                color: "#E3F2FD"
                                elide: Text.ElideRight
                            }
                        }
                        Label {
                            objectName: "studentsCount"
                            text: students.countText
                            color: "white"
                            font.bold: true
                            font.pixelSize: 18
                        }
                        IconButton {
                            iconName: "refresh"
                            iconColor: "white"
                            toolTipText: "Actualiser"
                            onClicked: students.load()
                        }
                    }
                }

                // The four actions, aligned to the end, wrapping on narrow windows.
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    layoutDirection: Qt.RightToLeft
                    BusyButton {
                        text: "AJOUTER UN ÉLÈVE"
                        onClicked: students.addStudent()
                    }
                    OutlinedButton { text: "IMPRIMER GROUPE"; onClicked: students.printGroup() }
                    OutlinedButton { text: "PDF GROUPE"; onClicked: students.saveGroupPdf() }
                    TonalButton { text: "WHATSAPP MULTIPLE"; onClicked: students.openMultipleMessaging() }
                }

                // The search card.
                Pane {
                    Layout.fillWidth: true
                    padding: 12
                    Material.background: Theme.surface
                    Material.elevation: 1
                    RowLayout {
                        anchors.fill: parent
                        spacing: 8
                        TextField {
                            id: search
                            objectName: "studentsSearch"
                            Layout.fillWidth: true
                            leftPadding: 36
                            placeholderText: "Rechercher un élève..."
                            selectByMouse: true
                            text: students.searchText
                            onTextEdited: students.searchText = text
                            Icon {
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                name: "search"
                                color: Theme.onSurfaceVariant
                            }
                        }
                        IconButton {
                            iconName: "refresh"
                            toolTipText: "Actualiser"
                            onClicked: students.load()
                        }
                    }
                }

                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: students.loading
                    running: students.loading
                }

                // No member listed.
                Pane {
                    objectName: "emptyStudents"
                    Layout.fillWidth: true
                    visible: !students.loading && students.listedCount === 0
                    padding: 32
                    Material.background: Theme.surface
                    Material.elevation: 1
                    ColumnLayout {
                        anchors.fill: parent
                        spacing: 8
                        Icon {
                            Layout.alignment: Qt.AlignHCenter
                            name: "person_search"
                            size: 48
                            color: Theme.onSurfaceVariant
                        }
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: students.emptyTitle
                            font.bold: true
                            font.pixelSize: 18
                        }
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: students.emptyText
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
            }
        }

        }

        delegate: Item {
            id: row

            required property var modelData
            readonly property string kind: modelData.kind

            width: list.width
            height: kind === "grade" ? 72 : kind === "block" ? 64 : 80

            // A grade's heading opens its card; the lines below continue it.
            Rectangle {
                x: list.columnX
                width: list.columnWidth
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.topMargin: row.kind === "grade" ? 16 : 0
                color: Theme.surface
                border.width: 0

                RowLayout {
                    visible: row.kind === "grade"
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 12
                    Icon { name: "military_tech"; color: Theme.primary; size: 28 }
                    Label {
                        Layout.fillWidth: true
                        text: row.kind === "grade" ? row.modelData.title : ""
                        font.bold: true
                        font.pixelSize: 20
                        elide: Text.ElideRight
                    }
                    Label {
                        text: row.kind === "grade" ? row.modelData.count : ""
                        color: Theme.onSurfaceVariant
                    }
                }

                ColumnLayout {
                    visible: row.kind === "block"
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 0
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        spacing: 12
                        Icon { name: row.kind === "block" ? row.modelData.icon : ""; color: Theme.secondary }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label {
                                text: row.kind === "block" ? row.modelData.title : ""
                                font.bold: true
                            }
                            Label {
                                text: row.kind === "block" ? row.modelData.subtitle : ""
                                font.pixelSize: 12
                                color: Theme.onSurfaceVariant
                            }
                        }
                        Label {
                            text: row.kind === "block" ? row.modelData.count : ""
                            font.bold: true
                            color: Theme.secondary
                        }
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.outlineVariant }
                }

                ItemDelegate {
                    id: line
                    objectName: "studentLine"
                    visible: row.kind === "member"
                    anchors.fill: parent
                    padding: 12
                    leftPadding: 16
                    rightPadding: 16
                    Accessible.name: row.kind === "member" ? row.modelData.title : ""
                    onClicked: page.openDetails(row.modelData.id)
                    Keys.onReturnPressed: page.openDetails(row.modelData.id)
                    Keys.onEnterPressed: page.openDetails(row.modelData.id)

                    FocusRing { control: line }

                    contentItem: RowLayout {
                        spacing: 14
                        StudentAvatar {
                            initial: row.kind === "member" ? row.modelData.initial : ""
                            photo: row.kind === "member" ? row.modelData.photo : ""
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: row.kind === "member" ? row.modelData.title : ""
                                font.bold: true
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                text: row.kind === "member" ? row.modelData.subtitle : ""
                                font.pixelSize: 13
                                color: Theme.onSurfaceVariant
                            }
                        }
                        Icon { name: "chevron_right"; color: Theme.onSurfaceVariant }
                    }
                }
            }
        }
    }
}
