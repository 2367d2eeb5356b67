pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Grades
import Velmaron.Members

// The grades list: the search, then one card per active member, opening the grade sheet.
Page {
    id: page

    property clubValue club
    // The search and the cards share one centred column.
    readonly property real columnWidth: Math.min(900, width - 48)

    // The shell's bar shows the title.
    title: "Grades"
    background: Rectangle { color: Theme.background }

    GradesPageState {
        id: grades
        club: page.club
    }
    Component.onCompleted: grades.load()

    LoadingState {
        anchors.centerIn: parent
        running: grades.loading
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 24
        visible: !grades.loading
        spacing: 12

        Pane {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: page.columnWidth
            padding: 16
            Material.background: Theme.surface
            Material.elevation: 1
            FormField {
                id: search
                objectName: "gradesSearch"
                anchors.fill: parent
                label: "Rechercher un élève"
                icon: "search"
                field.placeholderText: "Nom, code ou grade"
                text: grades.searchText
                onEdited: (text) => grades.searchText = text
            }
        }

        // The members could not be read: no list, and no empty club either.
        ErrorCard {
            objectName: "gradesLoadError"
            Layout.alignment: Qt.AlignHCenter | Qt.AlignTop
            Layout.preferredWidth: page.columnWidth
            visible: grades.loadError !== ""
            text: grades.loadError
            retry: true
            onRetryRequested: grades.load()
        }
        Item {
            Layout.fillHeight: true
            visible: grades.loadError !== ""
        }

        EmptyState {
            objectName: "noGradeStudent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: grades.loadError === "" && grades.listedCount === 0
            verticalAlignment: Text.AlignVCenter
            text: "Aucun élève trouvé."
            font.pixelSize: 16
        }

        ListView {
            id: list

            objectName: "gradesList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: grades.listedCount > 0
            topMargin: 8
            bottomMargin: 24
            spacing: 10
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            model: grades.rows
            cacheBuffer: 400

            delegate: Item {
                id: row
                required property string studentId
                required property string title
                required property string subtitle
                required property string initial
                width: list.width
                height: card.implicitHeight

                HoverCard {
                    id: card
                    objectName: "gradeStudentCard"
                    x: (row.width - width) / 2
                    width: page.columnWidth
                    tappable: true
                    padding: 12
                    Accessible.name: row.title
                    onTapped: grades.openStudent(row.studentId)

                    RowLayout {
                        anchors.fill: parent
                        spacing: 14
                        StudentAvatar {
                            radiusSize: 22
                            initial: row.initial
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: row.title
                                font.bold: true
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                text: row.subtitle
                                font.pixelSize: 13
                                color: Theme.onSurfaceVariant
                                elide: Text.ElideRight
                            }
                        }
                        Icon { name: "chevron_right"; color: Theme.onSurfaceVariant }
                    }
                }
            }
        }
    }
}
