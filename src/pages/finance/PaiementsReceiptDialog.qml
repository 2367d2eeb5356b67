import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmaron

// The receipt's actions once a payment is recorded; only its buttons close it.
Dialog {
    id: root

    property string text

    signal later()
    signal print()
    signal savePdf()

    objectName: "receiptDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(520, parent ? parent.width - 48 : 520)
    modal: true
    closePolicy: Popup.NoAutoClose
    title: "Reçu de paiement"

    Label {
        anchors.left: parent.left
        anchors.right: parent.right
        text: root.text
        wrapMode: Text.Wrap
    }

    footer: Flow {
        padding: 16
        spacing: 8
        layoutDirection: Qt.RightToLeft

        Button {
            objectName: "receiptSavePdf"
            highlighted: true
            Material.accent: Theme.primary
            text: "Enregistrer en PDF"
            leftPadding: 44
            Icon {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                name: "picture_as_pdf"
                size: 20
                color: Theme.onPrimary
            }
            onClicked: { root.close(); root.savePdf() }
        }
        Button {
            objectName: "receiptPrint"
            flat: true
            text: "Imprimer"
            leftPadding: 44
            Icon {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                name: "print"
                size: 20
                color: Theme.primary
            }
            onClicked: { root.close(); root.print() }
        }
        Button {
            objectName: "receiptLater"
            flat: true
            text: "Plus tard"
            onClicked: { root.close(); root.later() }
        }
    }
}
