#include "PathDrop.hpp"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

namespace ui {
namespace {

class LocalFileDrop : public QObject {
 public:
  explicit LocalFileDrop(QLineEdit* box) : QObject(box), box_(box) {}

 protected:
  // Every drag event is taken here, so the box's own text drop never sees one.
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (DroppedLocalPath(drag->mimeData()).isEmpty()) {
          drag->ignore();
        } else {
          drag->acceptProposedAction();
        }
        return true;
      }
      case QEvent::DragLeave:
        return true;
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = DroppedLocalPath(drop->mimeData());
        if (path.isEmpty()) {
          drop->ignore();
        } else {
          box_->setText(path);
          box_->setFocus(Qt::OtherFocusReason);
          drop->acceptProposedAction();
        }
        return true;
      }
      default:
        return false;
    }
  }

 private:
  QLineEdit* box_;
};

}  // namespace

QString DroppedLocalPath(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1) return {};
  QUrl url = urls.first();
  // A file URL may name this machine as "localhost"; any other host is a remote file.
  if (!url.isLocalFile()) return {};
  if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) url.setHost({});
  if (!url.host().isEmpty()) return {};
  return url.toLocalFile();
}

void AcceptDroppedFiles(QLineEdit* box) {
  box->setAcceptDrops(true);
  box->installEventFilter(new LocalFileDrop(box));
}

}  // namespace ui
