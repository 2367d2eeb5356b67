pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Members

// The member form, to add a member or edit one.
Page {
    id: page

    property clubValue club
    property studentValue student

    title: "Ajouter un élève"
    header: AppBar {
        title: page.title
        showBack: page.StackView.index > 0
    }
    background: Rectangle { color: Theme.background }

    AddStudentPageState {
        id: form
        club: page.club
        student: page.student
        onInvalidField: (fieldName) => page.reveal(fieldName)
    }

    // Scrolls the form so that the field named `fieldName` shows, then focuses it.
    function reveal(fieldName) {
        const target = page.findField(column, fieldName)
        if (!target)
            return
        const top = target.mapToItem(column, 0, 0).y + column.y
        const wanted = Math.max(0, Math.min(top - 48, scroller.contentHeight - scroller.height))
        if (top < scroller.contentY || top + target.height > scroller.contentY + scroller.height)
            scroller.contentY = wanted
        target.field.forceActiveFocus(Qt.OtherFocusReason)
    }

    function findField(item, fieldName) {
        if (item.objectName === fieldName)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = page.findField(item.children[i], fieldName)
            if (found)
                return found
        }
        return null
    }

    DatePicker {
        id: birthPicker
        objectName: "birthDatePicker"
        picker: form.birthDatePicker
        heading: "DATE DE NAISSANCE"
        cancelText: "ANNULER"
        confirmText: "VALIDER"
    }

    component SectionTitle: RowLayout {
        property string text
        property string icon
        Layout.fillWidth: true
        Layout.topMargin: 12
        spacing: 8
        Icon { name: parent.icon; color: Theme.primary }
        Label { Layout.fillWidth: true; text: parent.text; font.bold: true; font.pixelSize: 16; color: Theme.primary }
    }

    component ContactCard: Rectangle {
        id: contact
        property int number
        property string name
        property string relation
        property string phone
        property string phoneError
        property string phoneFieldName
        signal nameEdited(string text)
        signal relationEdited(string text)
        signal phoneEdited(string text)
        Layout.fillWidth: true
        implicitHeight: contactColumn.implicitHeight + 24
        radius: 8
        color: Theme.surfaceContainerLow
        border.color: Theme.outlineVariant
        ColumnLayout {
            id: contactColumn
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8
            Label { text: "CONTACT D’URGENCE " + contact.number; font.bold: true }
            FormField {
                Layout.fillWidth: true
                label: "Nom et prénom"
                icon: "person"
                text: contact.name
                onEdited: (text) => contact.nameEdited(text)
            }
            FormField {
                Layout.fillWidth: true
                label: "Lien avec l’élève"
                icon: "diversity_3"
                text: contact.relation
                onEdited: (text) => contact.relationEdited(text)
            }
            FormField {
                objectName: contact.phoneFieldName
                Layout.fillWidth: true
                label: "Téléphone"
                icon: "phone"
                inputMethodHints: Qt.ImhDialableCharactersOnly
                text: contact.phone
                errorText: contact.phoneError
                onEdited: (text) => contact.phoneEdited(text)
            }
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
            objectName: "studentForm"
            x: (scroller.width - width) / 2
            y: 24
            width: Math.min(1100, scroller.width - 48)
            spacing: 12

            // Header band.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 96
                radius: 16
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.blue900 }
                    GradientStop { position: 1; color: Theme.blue700 }
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 16
                    Icon { name: "person_add"; size: 40; color: "white" }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { text: "NOUVEL ÉLÈVE"; color: "white"; font.bold: true; font.pixelSize: 20 }
                        Label { Layout.fillWidth: true; text: form.clubName; color: Theme.blue50; elide: Text.ElideRight }
                    }
                }
            }

            SectionTitle { text: "Photo"; icon: "photo_camera" }
            ColumnCard {
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 16
                    Rectangle {
                        objectName: "photoPreview"
                        implicitWidth: 96
                        implicitHeight: 96
                        radius: 48
                        clip: true
                        color: Theme.primaryContainer
                        Icon {
                            anchors.centerIn: parent
                            visible: !form.hasPhoto
                            name: "person"
                            size: 56
                            color: Theme.onPrimaryContainer
                        }
                        Image {
                            anchors.fill: parent
                            visible: form.hasPhoto
                            source: form.photoSource
                            fillMode: Image.PreserveAspectCrop
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label { text: "Photo de l’élève"; font.bold: true }
                        Label { text: "La photo est facultative."; color: Theme.onSurfaceVariant }
                    }
                    OutlinedButton {
                        text: "CHOISIR UNE PHOTO"
                        onClicked: form.pickPhoto()
                    }
                }
            }

            SectionTitle { text: "Identité"; icon: "badge" }
            ColumnCard {
                GridLayout {
                    Layout.fillWidth: true
                    columns: column.width >= 700 ? 2 : 1
                    columnSpacing: 16
                    rowSpacing: 12
                    FormField {
                        objectName: "lastNameField"
                        Layout.fillWidth: true
                        label: "Nom"
                        icon: "person"
                        text: form.lastName
                        errorText: form.lastNameError
                        onEdited: (text) => form.lastName = text
                    }
                    FormField {
                        objectName: "firstNameField"
                        Layout.fillWidth: true
                        label: "Prénom(s)"
                        icon: "person_outline"
                        text: form.firstName
                        errorText: form.firstNameError
                        onEdited: (text) => form.firstName = text
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label { text: "Sexe"; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                    ComboBox {
                        objectName: "genderBox"
                        Layout.fillWidth: true
                        model: form.genders
                        currentIndex: form.genderIndex
                        onActivated: (index) => form.genderIndex = index
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 16
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label { text: "Date de naissance"; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                        Button {
                            id: birthField
                            objectName: "birthDateField"
                            Layout.fillWidth: true
                            flat: true
                            topInset: 0
                            bottomInset: 0
                            Keys.onReturnPressed: birthField.clicked()
                            Keys.onEnterPressed: birthField.clicked()
                            onClicked: {
                                form.selectBirthDate()
                                birthPicker.open()
                            }
                            FocusRing { control: birthField }
                            background: Rectangle {
                                color: "transparent"
                                Rectangle {
                                    anchors.bottom: parent.bottom
                                    width: parent.width
                                    height: 1
                                    color: Theme.outline
                                }
                            }
                            contentItem: RowLayout {
                                spacing: 12
                                Icon { name: "cake"; color: Theme.onSurfaceVariant }
                                Label {
                                    Layout.fillWidth: true
                                    text: form.birthDateText
                                    color: form.hasBirthDate ? Theme.onSurface : Theme.onSurfaceVariant
                                }
                                Icon { name: "calendar_month"; color: Theme.onSurfaceVariant }
                            }
                        }
                    }
                    FormField {
                        objectName: "ageField"
                        Layout.fillWidth: true
                        label: "Âge"
                        icon: "hourglass_empty"
                        text: form.ageText
                        field.readOnly: true
                        field.font.bold: form.hasBirthDate
                    }
                }
                Rectangle {
                    objectName: "ageBanner"
                    Layout.fillWidth: true
                    visible: form.hasBirthDate && form.bannerText !== ""
                    implicitHeight: bannerRow.implicitHeight + 24
                    radius: 8
                    color: form.adult ? Theme.green50 : Theme.amber50
                    border.color: form.adult ? Theme.green400 : Theme.amber600
                    RowLayout {
                        id: bannerRow
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 12
                        Icon {
                            name: form.adult ? "person" : "family_restroom"
                            color: form.adult ? Theme.green800 : Theme.orange900
                        }
                        Label { Layout.fillWidth: true; text: form.bannerText; wrapMode: Text.Wrap }
                    }
                }
            }

            SectionTitle { text: form.contactSectionTitle; icon: "contact_phone" }
            ColumnCard {
                FormField {
                    objectName: "phoneField"
                    Layout.fillWidth: true
                    label: "Téléphone du pratiquant"
                    icon: "phone"
                    inputMethodHints: Qt.ImhDialableCharactersOnly
                    text: form.phone
                    errorText: form.phoneError
                    onEdited: (text) => form.phone = text
                }
                FormField {
                    Layout.fillWidth: true
                    label: "Adresse"
                    icon: "home"
                    text: form.address
                    onEdited: (text) => form.address = text
                }
            }

            SectionTitle { visible: form.minor; text: "Parents / tuteur"; icon: "family_restroom" }
            ColumnCard {
                objectName: "parentsSection"
                visible: form.minor
                FormField {
                    Layout.fillWidth: true
                    label: "Nom du père"
                    icon: "man"
                    text: form.fatherName
                    onEdited: (text) => form.fatherName = text
                }
                FormField {
                    Layout.fillWidth: true
                    label: "Nom de la mère"
                    icon: "woman"
                    text: form.motherName
                    onEdited: (text) => form.motherName = text
                }
                FormField {
                    Layout.fillWidth: true
                    label: "Nom du tuteur / de la tutrice"
                    icon: "escalator_warning"
                    text: form.guardianName
                    onEdited: (text) => form.guardianName = text
                }
                FormField {
                    objectName: "guardianPhoneField"
                    Layout.fillWidth: true
                    label: "Téléphone du parent / tuteur"
                    icon: "phone"
                    inputMethodHints: Qt.ImhDialableCharactersOnly
                    text: form.guardianPhone
                    errorText: form.guardianPhoneError
                    onEdited: (text) => form.guardianPhone = text
                }
            }

            SectionTitle { text: "Personnes à contacter en cas d’urgence"; icon: "emergency" }
            ColumnCard {
                Label {
                    Layout.fillWidth: true
                    text: "Vous pouvez enregistrer au maximum deux contacts d’urgence."
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
                ContactCard {
                    number: 1
                    phoneFieldName: "contact1PhoneField"
                    name: form.contact1Name
                    relation: form.contact1Relation
                    phone: form.contact1Phone
                    phoneError: form.contact1PhoneError
                    onNameEdited: (text) => form.contact1Name = text
                    onRelationEdited: (text) => form.contact1Relation = text
                    onPhoneEdited: (text) => form.contact1Phone = text
                }
                ContactCard {
                    number: 2
                    phoneFieldName: "contact2PhoneField"
                    name: form.contact2Name
                    relation: form.contact2Relation
                    phone: form.contact2Phone
                    phoneError: form.contact2PhoneError
                    onNameEdited: (text) => form.contact2Name = text
                    onRelationEdited: (text) => form.contact2Relation = text
                    onPhoneEdited: (text) => form.contact2Phone = text
                }
            }

            SectionTitle { text: "Grade / Keup / Dan"; icon: "workspace_premium" }
            ColumnCard {
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label { text: "Grade / Dan"; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                    ComboBox {
                        objectName: "gradeBox"
                        Layout.fillWidth: true
                        model: form.gradeItems
                        currentIndex: form.gradeIndex
                        onActivated: (index) => form.chooseGrade(index)
                    }
                }
                FormField {
                    objectName: "danField"
                    Layout.fillWidth: true
                    visible: form.showDan
                    label: "Dan"
                    icon: "military_tech"
                    text: form.dan
                    field.readOnly: true
                }
            }

            Button {
                id: saveButton
                objectName: "saveStudentButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                Layout.topMargin: 8
                enabled: !form.saving
                highlighted: true
                Material.accent: Theme.primary
                topInset: 0
                bottomInset: 0
                Keys.onReturnPressed: saveButton.clicked()
                Keys.onEnterPressed: saveButton.clicked()
                onClicked: form.save()
                FocusRing { control: saveButton }
                contentItem: RowLayout {
                    spacing: 10
                    Item { Layout.fillWidth: true }
                    BusyIndicator {
                        Layout.preferredWidth: 22
                        Layout.preferredHeight: 22
                        padding: 0
                        visible: form.saving
                        running: form.saving
                    }
                    Icon { visible: !form.saving; name: "save"; color: Theme.onPrimary }
                    Label {
                        text: form.saveText
                        font.bold: true
                        color: form.saving ? Theme.onSurfaceVariant : Theme.onPrimary
                    }
                    Item { Layout.fillWidth: true }
                }
            }
        }
    }
}
