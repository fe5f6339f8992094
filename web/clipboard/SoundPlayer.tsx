// The copy sound, played for each delivered clipboard entry.
import { forwardRef, useEffect, useImperativeHandle, useRef, useState } from 'react';
import { playableSource } from '../platform/media';
import { Icon } from '../shell/components/Icon';

export interface SoundPlayerHandle {
  play: () => void;
}

const COPY_SOUND = '/assets/copy-BoPYQlNr.mp3';

export const SoundPlayer = forwardRef<SoundPlayerHandle, { hiddenIcon?: boolean; src?: string }>(function SoundPlayer(
  { hiddenIcon, src = COPY_SOUND },
  ref,
) {
  const audio = useRef<HTMLAudioElement>(null);
  const wanted = src === 'copy' ? COPY_SOUND : src;
  const [source, setSource] = useState<string>();
  useEffect(() => {
    let live = true;
    playableSource(wanted).then(
      (s) => live && setSource(s),
      () => live && setSource(undefined),
    );
    return () => {
      live = false;
    };
  }, [wanted]);
  const play = () => void audio.current?.play().catch(() => {});
  useImperativeHandle(ref, () => ({ play }));
  return (
    <>
      {!hiddenIcon && <Icon name="i-iconamoon:volume-up-light" hoverable onClick={play} />}
      <audio ref={audio} src={source} data-src={wanted} />
    </>
  );
});
