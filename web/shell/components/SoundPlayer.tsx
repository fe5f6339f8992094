// The copy sound. One audio element per player, so a play while it still
// sounds neither restarts nor overlaps it.
import { forwardRef, useEffect, useImperativeHandle, useRef, useState } from 'react';
import { playableSource } from '../../platform/media';
import { Icon, type IconProps } from './Icon';

export interface SoundPlayerHandle {
  play: () => void;
}

export const COPY_SOUND = '/assets/copy-BoPYQlNr.mp3';

export const soundSource = (src?: string) => (!src || src === 'copy' ? COPY_SOUND : src);

export interface SoundPlayerProps {
  hiddenIcon?: boolean;
  src?: string;
  iconProps?: Partial<IconProps>;
}

export const SoundPlayer = forwardRef<SoundPlayerHandle, SoundPlayerProps>(function SoundPlayer(
  { hiddenIcon, src, iconProps },
  ref,
) {
  const audio = useRef<HTMLAudioElement>(null);
  const wanted = soundSource(src);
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
  const play = () => {
    const el = audio.current;
    // play() on a sounding element does nothing; on an ended one it starts over.
    if (el) void el.play();
  };
  useImperativeHandle(ref, () => ({ play }));
  return (
    <>
      <Icon {...iconProps} name="i-iconamoon:volume-up-light" hoverable hidden={!!hiddenIcon} onClick={play} />
      {/* Loaded at the first play: a loaded element keeps a media pipeline
          (its decoder, sound server connection and threads) in the page process. */}
      <audio ref={audio} src={source} data-src={wanted} preload="none" />
    </>
  );
});
