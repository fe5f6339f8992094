// The copy sound, played for each delivered clipboard entry.
import { forwardRef, useImperativeHandle, useRef } from 'react';
import { Icon } from '../shell/Icon';

export interface SoundPlayerHandle {
  play: () => void;
}

const COPY_SOUND = '/assets/copy-BoPYQlNr.mp3';

export const SoundPlayer = forwardRef<SoundPlayerHandle, { hiddenIcon?: boolean; src?: string }>(function SoundPlayer(
  { hiddenIcon, src = COPY_SOUND },
  ref,
) {
  const audio = useRef<HTMLAudioElement>(null);
  const play = () => void audio.current?.play().catch(() => {});
  useImperativeHandle(ref, () => ({ play }));
  return (
    <>
      {!hiddenIcon && <Icon name="i-iconamoon:volume-up-light" hoverable onClick={play} />}
      <audio ref={audio} src={src === 'copy' ? COPY_SOUND : src} />
    </>
  );
});
