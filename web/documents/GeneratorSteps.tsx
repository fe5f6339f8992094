// The generator's instructions step, with its example text and its Improve
// button. It holds no state: the page passes everything in and hears every action back.
import { Button, Tooltip } from 'antd';
import { ArrowLeftOutlined, ArrowRightOutlined, ExperimentOutlined, FileTextOutlined, LeftCircleFilled, RightCircleFilled } from '@ant-design/icons';
import { sideOf, useDirection } from '../shell/theme/direction';
import { InstructionsFrame, type InstructionsStepProps } from './parts';

export interface GeneratorInstructionsStepProps extends InstructionsStepProps {
  handleImproveInstructions: () => void;
  handleInsertExample: () => void;
  isImproving: boolean;
}

export function GeneratorInstructionsStep({ handleImproveInstructions, handleInsertExample, isImproving, ...step }: GeneratorInstructionsStepProps) {
  const { t } = step;
  const { direction } = useDirection();
  return (
    <InstructionsFrame
      {...step}
      description={t('document_generator.instructions.description')}
      placeholder={t('document_generator.instructions.placeholder')}
      tools={
        <div className="document-example-row">
          <Tooltip title={t('document_generator.insert_example_tooltip')}>
            <Button className="document-example-button" icon={<FileTextOutlined />} onClick={handleInsertExample}>
              {t('document_generator.insert_example')}
            </Button>
          </Tooltip>
        </div>
      }
      backIcon={sideOf('start', direction) === 'left' ? <ArrowLeftOutlined /> : <ArrowRightOutlined />}
      submitIcon={sideOf('end', direction) === 'right' ? <RightCircleFilled /> : <LeftCircleFilled />}
      extraActions={
        <Button
          className="document-improve-button"
          icon={<ExperimentOutlined />}
          disabled={step.instructionsValue === '' || isImproving}
          loading={isImproving}
          onClick={handleImproveInstructions}
        >
          {t('document_generator.submit.improve_instructions_short')}
        </Button>
      }
    />
  );
}
