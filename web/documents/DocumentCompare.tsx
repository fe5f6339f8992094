// The comparison wizard: an original and a new version of a Word document,
// with instructions, sent together for the service to compare.
import { useEffect } from 'react';
import { message } from 'antd';
import { FileTextOutlined, LeftOutlined, RightOutlined, SendOutlined } from '@ant-design/icons';
import { sideOf, useDirection } from '../shell/theme/direction';
import { useTranslation } from 'react-i18next';
import { signedInEmail } from '../account';
import { sendDocumentRequest, type DocumentFile } from '../ai';
import { logger } from '../shell/common/logger';
import { useDocumentWizard, WizardSteps, type WizardDefinition } from './DocumentWizard';
import { InstructionsFrame, type InstructionsStepProps } from './parts';
import { compareSizeLine } from './wizard';

export function CompareInstructionsStep(props: InstructionsStepProps) {
  const { direction } = useDirection();
  return (
    <InstructionsFrame
      {...props}
      description={props.t('document_compare.instructions.description')}
      placeholder={props.t('document_compare.instructions.placeholder')}
      backIcon={sideOf('start', direction) === 'left' ? <LeftOutlined /> : <RightOutlined />}
      submitIcon={<SendOutlined />}
    />
  );
}

const COMPARE: WizardDefinition = {
  owner: 'DocumentCompare',
  files: [
    { field: 'file1', texts: 'document_compare.file1', what: 'original file' },
    { field: 'file2', texts: 'document_compare.file2', what: 'new file' },
  ],
  stepTitles: ['document_compare.steps.upload_original', 'document_compare.steps.upload_new', 'document_compare.steps.instructions'],
  instructionsLabel: 'document_compare.instructions.label',
  instructionsIcon: <FileTextOutlined />,
  completion: 'document_compare.completion_modal',
  sizeLine: compareSizeLine,
};

export function DocumentCompare() {
  const { t } = useTranslation();
  const [messageApi, toastHolder] = message.useMessage();
  const wizard = useDocumentWizard(COMPARE, messageApi, t);
  const { instructions } = wizard;

  useEffect(() => {
    logger.debug('DocumentCompare component mounted');
    return () => logger.debug('DocumentCompare component unmounted');
  }, []);

  const onSubmit = () =>
    wizard.submit(async () => {
      const email = signedInEmail();
      const [[original], [newVersion]] = wizard.files;
      logger.info('DocumentCompare: Starting document submission process', {
        hasInstructions: instructions !== '',
        file1Size: original.size,
        file2Size: newVersion.size,
      });
      if (!original.originFileObj || !newVersion.originFileObj) throw new Error('Files are not available');
      return sendDocumentRequest(
        original.originFileObj as DocumentFile,
        instructions,
        email,
        'doc_compare',
        newVersion.originFileObj as DocumentFile,
      );
    });

  return (
    <div className="content-wrapper" data-wizard="compare">
      {toastHolder}
      <div className="content-container">
        <div className="document-column">
          <WizardSteps
            wizard={wizard}
            instructionsContent={
              <CompareInstructionsStep
                instructionsValue={instructions}
                setInstructionsValue={wizard.setInstructions}
                isActive
                isCompleted={wizard.completed[wizard.instructionsStep]}
                onPrev={wizard.back}
                onSubmit={() => void onSubmit()}
                isLoading={wizard.isLoading}
                t={t}
              />
            }
          />
        </div>
      </div>
    </div>
  );
}
