// The settings panel of the two-hand task: notes and combinations (not for
// free drumming), tap keys, drum volume, tap sound and drum voices.
import type { AudioVolumes } from '../../engine/audioVolumes';
import type { DevicePanelProps } from '../../gameKit/gameDescriptor';
import type { DualRhythmConfig } from './dualRhythmConfig';
import { DualKeySoundSection } from './DualKeySoundSection';
import { DualNotationPicker } from './DualNotationPicker';
import { patchedDualConfig } from './dualSettingsModel';
import './DualRhythmSettings.css';

/** The part of the training settings view's properties the panel uses; the view hands over all of them. */
export interface DualRhythmSettingsProps {
  dualRhythmConfig: DualRhythmConfig;
  setDualRhythmConfig: (config: DualRhythmConfig) => void;
  rhythmBpm: number;
  audioVolumes: AudioVolumes;
  setAudioVolumes: (volumes: AudioVolumes) => void;
}

export function DualRhythmSettings(props: DualRhythmSettingsProps) {
  const { dualRhythmConfig: config, setDualRhythmConfig, rhythmBpm, audioVolumes, setAudioVolumes } = props;
  const patchDualConfig = (fields: Partial<DualRhythmConfig>) => setDualRhythmConfig(patchedDualConfig(config, fields));
  return (
    <div className="dual-settings">
      {config.practiceMode !== 'freePlay' && <DualNotationPicker config={config} bpm={rhythmBpm} patch={patchDualConfig} />}
      <DualKeySoundSection config={config} patch={patchDualConfig} audioVolumes={audioVolumes} setAudioVolumes={setAudioVolumes} />
    </div>
  );
}

export default DualRhythmSettings;

/** The panel as the settings page's drawer hands a game's settings to it. */
export function DualDevicePanel({ config, setConfig, bpm, audioVolumes, setAudioVolumes }: DevicePanelProps<DualRhythmConfig>) {
  return (
    <DualRhythmSettings
      dualRhythmConfig={config}
      setDualRhythmConfig={setConfig}
      rhythmBpm={bpm}
      audioVolumes={audioVolumes}
      setAudioVolumes={setAudioVolumes}
    />
  );
}
