// Pieces both wizards draw alike: the Word upload area and its step, the
// instructions step's frame, the step cards' titles and summaries, the busy
// overlay, the completion dialog and the error panel.
import { useEffect, useRef, type DragEvent, type ReactNode } from 'react';
import { Alert, Button, Modal, Spin, Typography, Upload, type FormInstance } from 'antd';
import type { MessageInstance } from 'antd/es/message/interface';
import type { UploadChangeParam, UploadFile } from 'antd/es/upload';
import { CheckCircleFilled, FileTextOutlined, FileWordOutlined, InboxOutlined, LeftOutlined, SendOutlined } from '@ant-design/icons';
import { useSnapshot } from 'valtio';
import { logger } from '../shell/common/logger';
import { globalStore } from '../shell/stores/stores';
import { isTooLarge, MAX_DOCUMENT_MB } from './limits';
import { canRead } from './readable';
import { isRTLLanguage, isWordDocument, pickDroppedDocument, recordOf, WORD_EXTENSION, type FileRecord } from './wizard';
import { FileName } from '../shell/components/FileName';
import { MixedText } from '../shell/components/MixedText';
import { TextArea } from '../shell/components/TextBox';

export type Translate = (key: string, options?: Record<string, unknown>) => string;

/** A wizard's name in log lines. */
export type WizardOwner = 'DocumentGenerator' | 'DocumentCompare';

/** The Document Architect's right-to-left test: Hebrew and Arabic. */
export function useRTL(): { isRTL: boolean } {
  const { language } = useSnapshot(globalStore).appearance;
  return { isRTL: isRTLLanguage(language) };
}

/** Keeps a form field on its state; a changed value drops the field's mark. */
export function useFieldValue(form: FormInstance, name: string, value: unknown): void {
  useEffect(() => {
    if (form.getFieldValue(name) === value) return;
    form.setFields([{ name, value, errors: [] }]);
  }, [form, name, value]);
}

/** Holds a card's content inside its form item; the form's value is set by the page. */
export function FieldSlot({ children }: { children?: ReactNode; value?: unknown; onChange?: unknown; id?: string }) {
  return <>{children}</>;
}

export interface WordUploadProps {
  fileList: FileRecord[];
  setFileList: (list: FileRecord[]) => void;
  isActive: boolean;
  messageApi: MessageInstance;
  t: Translate;
  owner: WizardOwner;
  sizeLine: (size?: number) => string;
}

/**
 * One Word document, kept in the page until it is sent. The kit takes a
 * drop's first file whatever its name, so a drop is read here instead.
 */
export function WordUpload({ fileList, setFileList, isActive, messageApi, t, owner, sizeLine }: WordUploadProps) {
  const host = useRef<HTMLDivElement>(null);
  // Only the newest choice is handed on, however long an older one took to read.
  const latest = useRef(0);

  const changeSelection = async (list: FileRecord[]) => {
    const choice = ++latest.current;
    const typed = list.filter((record) => {
      if (!isWordDocument(record)) {
        logger.warn(`${owner}: Invalid file type rejected`, { fileType: record.type, fileName: record.name });
        void messageApi.error(t('document_generator.file.type_error'));
        return false;
      }
      // Refused here, before a byte of it is read.
      if (isTooLarge(record.size)) {
        logger.warn(`${owner}: File over the size limit rejected`, { fileSize: record.size, limitMb: MAX_DOCUMENT_MB, fileName: record.name });
        void messageApi.error(t('document_generator.file.too_large', { max: MAX_DOCUMENT_MB }));
        return false;
      }
      return true;
    });
    const readable = await Promise.all(typed.map((record) => canRead(record.originFileObj)));
    if (choice !== latest.current) return;
    const accepted = typed.filter((record, i) => {
      if (readable[i]) return true;
      logger.warn(`${owner}: Unreadable file rejected`, { fileName: record.name });
      void messageApi.error(t('document_generator.file.unreadable'));
      return false;
    });
    setFileList(accepted);
    if (accepted.length > 0 && isActive) {
      logger.info(`${owner}: File uploaded successfully`, { fileName: accepted[0].name, fileSize: accepted[0].size });
      void messageApi.success(t('document_generator.file.uploaded'));
    }
  };

  const onDrop = (e: DragEvent<HTMLDivElement>) => {
    e.preventDefault();
    e.stopPropagation();
    // The kit's own drop handler, stopped above, would have ended its hover look.
    host.current?.querySelector('.ant-upload-drag')?.dispatchEvent(new Event('dragleave', { bubbles: true }));
    const file = pickDroppedDocument([...(e.dataTransfer?.files ?? [])]);
    if (file) void changeSelection([recordOf(file)]);
  };

  const first = fileList[0];
  return (
    <>
      <div ref={host} onDropCapture={onDrop}>
        <Upload.Dragger
          className="document-dragger"
          accept={WORD_EXTENSION}
          multiple={false}
          maxCount={1}
          fileList={fileList as UploadFile[]}
          beforeUpload={() => false}
          onChange={(info: UploadChangeParam<UploadFile>) => void changeSelection(info.fileList as FileRecord[])}
        >
          <p className="ant-upload-drag-icon">
            <InboxOutlined className="document-upload-icon" />
          </p>
          <p className="ant-upload-text document-upload-text">{t('document_generator.file.upload')}</p>
          <p className="ant-upload-hint">
            <MixedText text={t('document_generator.file.hint')} />
          </p>
        </Upload.Dragger>
      </div>
      {first && (
        <div className="document-file-info">
          <div className="flex items-center gap-8">
            <FileWordOutlined className="document-file-icon" />
            <Typography.Text strong>
              <FileName name={first.name} />
            </Typography.Text>
          </div>
          <Typography.Text type="secondary" style={{ marginLeft: 24 }}>
            <bdi>{sizeLine(first.size)}</bdi>
          </Typography.Text>
        </div>
      )}
    </>
  );
}

export interface UploadStepProps extends WordUploadProps {
  isCompleted: boolean;
  onNext: () => void;
  isRTL: boolean;
  description: string;
}

/** A file step: what to choose, the upload area, and Next once a document is there. */
export function UploadStep({ isCompleted, onNext, isRTL, description, ...upload }: UploadStepProps) {
  // In a window of the studio's default height the chosen file and Next stand
  // below the upload area, out of sight: a choice brings them into view.
  const nextRow = useRef<HTMLDivElement>(null);
  const chosen = upload.fileList[0]?.uid;
  useEffect(() => {
    const row = nextRow.current;
    if (!chosen || !upload.isActive || !row) return undefined;
    const bring = () => row.scrollIntoView({ block: 'nearest' });
    bring();
    // The chosen file's block grows in over a few frames after the choice:
    // follow the step's size for a moment, so Next ends in view, not 30 px short.
    const box = row.parentElement;
    const growing = typeof ResizeObserver === 'function' && box ? new ResizeObserver(bring) : null;
    if (growing && box) growing.observe(box);
    const done = window.setTimeout(() => growing?.disconnect(), 2000);
    return () => {
      window.clearTimeout(done);
      growing?.disconnect();
    };
  }, [chosen, upload.isActive]);
  return (
    <div className="document-step-content" style={upload.isActive ? undefined : { display: 'none' }}>
      <p>
        <MixedText text={description} />
      </p>
      <WordUpload {...upload} />
      {upload.isActive && (
        <div ref={nextRow} className="document-next-row">
          <Button
            type="primary"
            size="large"
            className="document-next-button"
            disabled={!isCompleted}
            icon={isRTL ? <LeftOutlined /> : <SendOutlined />}
            onClick={onNext}
          >
            {upload.t('document_generator.steps.next')}
          </Button>
        </div>
      )}
    </div>
  );
}

/** What every instructions step is given by its wizard. */
export interface InstructionsStepProps {
  instructionsValue: string;
  setInstructionsValue: (text: string) => void;
  isActive: boolean;
  isCompleted: boolean;
  onPrev: () => void;
  onSubmit: () => void;
  isLoading: boolean;
  t: Translate;
}

interface InstructionsFrameProps extends InstructionsStepProps {
  description: string;
  placeholder: string;
  /** Shown under the description. */
  tools?: ReactNode;
  backIcon: ReactNode;
  submitIcon: ReactNode;
  /** Buttons set in one group before Submit. */
  extraActions?: ReactNode;
}

/** The instructions step: a description, the text area, Back and Submit. */
export function InstructionsFrame(props: InstructionsFrameProps) {
  const { instructionsValue, setInstructionsValue, isActive, isCompleted, onPrev, onSubmit, isLoading, t } = props;
  const submit = (
    <Button
      type="primary"
      htmlType="submit"
      className="document-submit-button"
      icon={props.submitIcon}
      disabled={!isCompleted}
      loading={isLoading}
      onClick={onSubmit}
    >
      {t('document_generator.submit.button')}
    </Button>
  );
  return (
    <div className="document-step-content" style={isActive ? undefined : { display: 'none' }}>
      <div className="document-instructions-container">
        <p className="document-instructions-description">{props.description}</p>
        {props.tools}
      </div>
      <TextArea
        className="document-textarea"
        rows={8}
        placeholder={props.placeholder}
        value={instructionsValue}
        onChange={(e) => setInstructionsValue(e.target.value)}
      />
      <div className="document-button-container">
        <Button className="document-back-button" icon={props.backIcon} onClick={onPrev}>
          {t('document_generator.steps.back')}
        </Button>
        {props.extraActions ? (
          <div className="document-button-group">
            {props.extraActions}
            {submit}
          </div>
        ) : (
          submit
        )}
      </div>
    </div>
  );
}

export function StepCardTitle({ number, complete, label }: { number: number; complete: boolean; label: string }) {
  return (
    <div className="document-step-title">
      <span className="document-step-icon">{complete ? <CheckCircleFilled /> : number}</span>
      <Typography.Title level={5} className="document-title">
        {label}
      </Typography.Title>
    </div>
  );
}

/** A completed file card: its one-line summary and its Change button. */
export function FileSummary({ text, changeLabel, onChange }: { text: string; changeLabel: string; onChange: () => void }) {
  return (
    <div className="document-step-summary">
      <span>{text}</span>
      <Button className="document-change-button" icon={<FileTextOutlined />} style={{ minWidth: 100 }} onClick={onChange}>
        {changeLabel}
      </Button>
    </div>
  );
}

export function InstructionsSummary({ text, changeLabel, onChange }: { text: string; changeLabel: string; onChange: () => void }) {
  return (
    <div className="document-step-summary">
      <span className="document-step-summary-text" dir="auto">
        {text}
      </span>
      <Button className="document-change-button" size="small" icon={<FileTextOutlined />} onClick={onChange}>
        {changeLabel}
      </Button>
    </div>
  );
}

export function LoadingOverlay({ t }: { t: Translate }) {
  return (
    <div className="document-loading-overlay">
      <div className="document-loading-inner">
        <Spin size="large" />
        <div className="document-loading-text">{t('document_generator.loading.overlay')}</div>
      </div>
    </div>
  );
}

/** Only OK closes it: no close icon, and neither Escape nor the mask. */
export function CompletionModal({ open, title, message, t, onOk }: { open: boolean; title: string; message: string; t: Translate; onOk: () => void }) {
  return (
    <Modal
      className="document-completion-modal"
      open={open}
      centered
      title={title}
      closable={false}
      keyboard={false}
      mask={{ closable: false }}
      footer={
        <Button type="primary" className="document-completion-ok" onClick={onOk}>
          {t('document_generator.completion_modal.ok_button')}
        </Button>
      }
    >
      <p>{message}</p>
      <p>{t('document_generator.completion_modal.email_info')}</p>
    </Modal>
  );
}

export function ErrorPanel({ message, t, onDismiss }: { message: string; t: Translate; onDismiss: () => void }) {
  // The panel sits below the last step; a page scrolled to the top would show nothing happening.
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    box.current?.scrollIntoView({ block: 'nearest', behavior: 'smooth' });
  }, [message]);
  return (
    <div ref={box}>
    <Alert
      className="result-notification"
      type="error"
      showIcon
      title={t('document_generator.submit.error_title')}
      description={<span dir="auto">{message}</span>}
      action={
        <Button danger className="document-dismiss" onClick={onDismiss}>
          {t('document_generator.submit.dismiss')}
        </Button>
      }
    />
    </div>
  );
}
