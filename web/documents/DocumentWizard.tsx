// What both document wizards do alike: one step per Word document, then the
// instructions, sent together in one request. Each wizard brings its step
// list, its texts, its request and its own extra rules.
import { useState, type ReactNode } from 'react';
import { Card, Form, Steps } from 'antd';
import type { MessageInstance } from 'antd/es/message/interface';
import { CheckCircleFilled, FileWordOutlined } from '@ant-design/icons';
import type { AIResult } from '../ai';
import { logger } from '../shell/common/logger';
import {
  CompletionModal,
  ErrorPanel,
  FieldSlot,
  FileSummary,
  InstructionsSummary,
  LoadingOverlay,
  StepCardTitle,
  UploadStep,
  useFieldValue,
  useRTL,
  type Translate,
  type WizardOwner,
} from './parts';
import { canRead } from './readable';
import {
  failureNotification,
  instructionsSummary,
  NO_NOTIFICATION,
  stepCardClass,
  stepStatus,
  type FileRecord,
  type Notification,
} from './wizard';

export interface FileStep {
  /** The form field that holds the document. */
  field: string;
  /** The prefix of its texts: label, description, required and selected. */
  texts: string;
  /** How log lines name the document. */
  what: string;
}

export interface WizardDefinition {
  owner: WizardOwner;
  files: readonly FileStep[];
  /** The progress bar's titles: one per document, then the instructions. */
  stepTitles: readonly string[];
  instructionsLabel: string;
  instructionsIcon: ReactNode;
  /** The prefix of the completion dialog's title and message. */
  completion: string;
  sizeLine: (size?: number) => string;
}

const upperFirst = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

export function useDocumentWizard(definition: WizardDefinition, messageApi: MessageInstance, t: Translate) {
  const { owner, files: fileSteps } = definition;
  const [form] = Form.useForm();
  const [files, setFiles] = useState<FileRecord[][]>(() => fileSteps.map(() => []));
  const [instructions, setInstructions] = useState('');
  const [currentStep, setCurrentStep] = useState(0);
  const [editingStep, setEditingStep] = useState<number | null>(null);
  const [isLoading, setIsLoading] = useState(false);
  const [completionOpen, setCompletionOpen] = useState(false);
  const [notification, setNotification] = useState<Notification>(NO_NOTIFICATION);
  const instructionsStep = fileSteps.length;
  const completed = [...files.map((list) => list.length > 0), instructions !== ''];

  // A wizard's file steps never change, so these calls keep their order.
  fileSteps.forEach((file, step) => useFieldValue(form, file.field, files[step][0]));
  useFieldValue(form, 'instructions', instructions);

  const setFileList = (step: number) => (list: FileRecord[]) =>
    setFiles((all) => all.map((old, i) => (i === step ? list : old)));

  const showNotification = (next: Notification) => {
    logger.info(`${owner}: Notification displayed`, { type: next.type, message: next.message });
    setNotification(next);
  };

  // The first of these file steps still without its document, told to the user.
  const lacking = (steps: readonly number[], attempt: string): number | undefined => {
    const step = steps.find((s) => !completed[s]);
    if (step !== undefined) {
      logger.warn(`${owner}: ${attempt} attempted without ${fileSteps[step].what}`);
      void messageApi.error(t(`${fileSteps[step].texts}.required`));
    }
    return step;
  };

  const next = () => {
    if (currentStep < instructionsStep && lacking([currentStep], 'Next step') !== undefined) return;
    logger.info(`${owner}: Moving to next step`, { fromStep: currentStep, toStep: currentStep + 1 });
    setCurrentStep(Math.min(currentStep + 1, instructionsStep));
    setEditingStep(null);
  };

  const back = () => {
    if (currentStep > 0) setCurrentStep(currentStep - 1);
  };

  const changeFile = (step: number) => {
    logger.info(`${owner}: ${upperFirst(fileSteps[step].what)} upload field reset`, { fromStep: currentStep, toStep: step });
    setFileList(step)([]);
    setCurrentStep(step);
    void messageApi.info(t('document_generator.file.reset') || 'File upload reset. Please select a new file.');
  };

  const editInstructions = () => {
    setEditingStep(instructionsStep);
    setCurrentStep(instructionsStep);
  };

  /** Sends the wizard's request once every document is there; a failure shows in the error panel. */
  const submit = async (send: () => Promise<AIResult>) => {
    const missing = lacking(fileSteps.map((_, step) => step), 'Submission');
    if (missing !== undefined) {
      setCurrentStep(missing);
      return;
    }
    setIsLoading(true);
    setNotification(NO_NOTIFICATION);
    try {
      // A file gone or locked since it was chosen is chosen again, as a missing one would be.
      const readable = await Promise.all(files.map((list) => (list[0]?.originFileObj ? canRead(list[0].originFileObj) : true)));
      const lost = readable.indexOf(false);
      if (lost >= 0) {
        logger.warn(`${owner}: Submission attempted with an unreadable ${fileSteps[lost].what}`, { fileName: files[lost][0].name });
        void messageApi.error(t('document_generator.file.unreadable'));
        setFileList(lost)([]);
        setCurrentStep(lost);
        return;
      }
      const result = await send();
      if (result.success) {
        logger.info(`${owner}: Document submission successful`);
        setCompletionOpen(true);
      } else {
        logger.error(`${owner}: Document submission API error`, result.data?.result);
        showNotification(failureNotification(result, t('document_generator.submit.error')));
      }
    } catch (e) {
      logger.error(`${owner}: Document submission failed`, e instanceof Error ? { message: e.message, stack: e.stack } : e);
      showNotification(failureNotification(undefined, t('document_generator.submit.error')));
    } finally {
      setIsLoading(false);
    }
  };

  const dismiss = () => {
    logger.info(`${owner}: Error notification dismissed`, { message: notification.message });
    setNotification({ ...notification, visible: false });
  };

  const closeCompletion = () => {
    setCompletionOpen(false);
    form.resetFields();
    setFiles(fileSteps.map(() => []));
    setInstructions('');
    setCurrentStep(0);
    setEditingStep(null);
    setNotification(NO_NOTIFICATION);
    logger.info(`${owner}: Form completely reset`);
  };

  return {
    definition,
    messageApi,
    t,
    form,
    files,
    setFileList,
    instructions,
    setInstructions,
    instructionsStep,
    completed,
    currentStep,
    setCurrentStep,
    editingStep,
    isLoading,
    setIsLoading,
    completionOpen,
    notification,
    next,
    back,
    changeFile,
    editInstructions,
    submit,
    dismiss,
    closeCompletion,
  };
}

export type DocumentWizardState = ReturnType<typeof useDocumentWizard>;

interface StepCardProps {
  wizard: DocumentWizardState;
  step: number;
  field: string;
  label: string;
  required: string;
  /** The step's content while it is the current one. */
  open: ReactNode;
  /** What a completed step shows once left. */
  summary: ReactNode;
}

function StepCard({ wizard, step, field, label, required, open, summary }: StepCardProps) {
  const { completed, currentStep, editingStep } = wizard;
  // A card that is neither open nor complete shows its title alone.
  const closed = step === currentStep || completed[step] ? '' : ' document-step-closed';
  return (
    <Card
      className={`${stepCardClass(step, completed, currentStep, editingStep)}${closed}`}
      data-step={step}
      title={<StepCardTitle number={step + 1} complete={completed[step]} label={label} />}
    >
      <Form.Item name={field} className="document-step-field" rules={[{ required: true, message: required }]}>
        <FieldSlot>{step === currentStep ? open : completed[step] ? summary : null}</FieldSlot>
      </Form.Item>
    </Card>
  );
}

/** The busy overlay, the completion dialog, the progress bar and the step cards. */
export function WizardSteps({ wizard, instructionsContent }: { wizard: DocumentWizardState; instructionsContent: ReactNode }) {
  const { definition, messageApi, t, completed, currentStep, editingStep, instructionsStep } = wizard;
  const { isRTL } = useRTL();
  const stepIcon = (step: number) =>
    completed[step] ? <CheckCircleFilled /> : step < instructionsStep ? <FileWordOutlined /> : definition.instructionsIcon;
  const change = t('document_generator.steps.change');

  return (
    <>
      {wizard.isLoading && <LoadingOverlay t={t} />}
      <CompletionModal
        open={wizard.completionOpen}
        title={t(`${definition.completion}.title`)}
        message={t(`${definition.completion}.message`)}
        t={t}
        onOk={wizard.closeCompletion}
      />
      <Card className="document-progress-card">
        <Steps
          current={currentStep}
          items={definition.stepTitles.map((key, step) => ({
            title: t(key),
            status: stepStatus(step, completed, currentStep, editingStep),
            icon: stepIcon(step),
          }))}
        />
      </Card>
      <Form form={wizard.form} layout="vertical" className="formContainer">
        {definition.files.map((file, step) => (
          <StepCard
            key={file.field}
            wizard={wizard}
            step={step}
            field={file.field}
            label={t(`${file.texts}.label`)}
            required={t(`${file.texts}.required`)}
            open={
              <UploadStep
                fileList={wizard.files[step]}
                setFileList={wizard.setFileList(step)}
                isActive
                isCompleted={completed[step]}
                onNext={wizard.next}
                messageApi={messageApi}
                t={t}
                isRTL={isRTL}
                description={t(`${file.texts}.description`)}
                owner={definition.owner}
                sizeLine={definition.sizeLine}
              />
            }
            summary={<FileSummary text={t(`${file.texts}.selected`)} changeLabel={change} onChange={() => wizard.changeFile(step)} />}
          />
        ))}
        <StepCard
          wizard={wizard}
          step={instructionsStep}
          field="instructions"
          label={t(definition.instructionsLabel)}
          required={t('document_generator.instructions.required')}
          open={instructionsContent}
          summary={<InstructionsSummary text={instructionsSummary(wizard.instructions)} changeLabel={change} onChange={wizard.editInstructions} />}
        />
        {wizard.notification.visible && <ErrorPanel message={wizard.notification.message} t={t} onDismiss={wizard.dismiss} />}
      </Form>
    </>
  );
}
