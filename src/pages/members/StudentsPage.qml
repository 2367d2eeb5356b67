pragma ComponentBehavior: Bound


import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Members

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
    }
    Component.onCompleted: students.load()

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

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.topMargin: 24
        spacing: 0

        Item {
            Layout.fillWidth: true
            implicitHeight: headerColumn.implicitHeight + 16
            ColumnLayout {
                id: headerColumn
                x: (parent.width - width) / 2
                width: Math.min(1150, parent.width - 48)
                spacing: 16

                // The header band.
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: headerRow.implicitHeight + 40
                    radius: 16
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Theme.blue900 }
                        GradientStop { position: 1; color: Theme.blue700 }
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
                                color: Theme.blue50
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

                LoadingState {
                    Layout.alignment: Qt.AlignHCenter
                    running: students.loading
                }

                // The members could not be read: no list, and no empty club either.
                ErrorCard {
                    objectName: "studentsLoadError"
                    Layout.fillWidth: true
                    visible: !students.loading && students.loadError !== ""
                    text: students.loadError
                    retry: true
                    onRetryRequested: students.load()
                }

                // No member listed.
                Pane {
                    objectName: "emptyStudents"
                    Layout.fillWidth: true
                    visible: !students.loading && students.loadError === "" && students.listedCount === 0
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

        // The members by grade and age; the header above stays in place.
        ListView {
            id: list

            readonly property real columnWidth: Math.min(1150, width - 48)
            readonly property real columnX: (width - columnWidth) / 2

            objectName: "studentsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            bottomMargin: 24
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            model: students.loading || students.loadError !== "" ? [] : students.rows
            cacheBuffer: 400

            delegate: StudentRow {
                required kind
                required title
                required subtitle
                required count
                required icon
                required studentId
                required initial
                required photo
                width: list.width
                columnX: list.columnX
                columnWidth: list.columnWidth
                onOpened: (id) => page.openDetails(id)
            }
        }
    }
}
